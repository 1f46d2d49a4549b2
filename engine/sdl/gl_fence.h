// A picture read back from the GPU without waiting for it. A plain read waits for everything queued
// before it: in a browser a round trip to its GPU process, which first draws the whole picture (and
// whatever frames it is still behind on). Here the read is queued into a pixel buffer kept across
// pictures, behind a fence; once the fence has passed, a later frame takes the pixels from the copy the
// browser keeps of the buffer. Only WebGL 2 has these (the browser build); elsewhere pictures are read
// at once.
#pragma once

#include <cstddef>

namespace eng {

class GlFence {  // (the fence, and the buffer it guards)
public:
    /// True when the current context has fences (a WebGL 2 context).
    static bool available();
    GlFence() = default;
    ~GlFence();
    GlFence(const GlFence&) = delete;
    GlFence& operator=(const GlFence&) = delete;

    /// Queues a read of (0, 0, width, height) of the bound framebuffer into a pixel buffer kept across
    /// pictures, puts the fence after it and sends it all on its way; false when it cannot.
    bool start(int width, int height);
    /// True once the GPU has got past the fence and the page has seen it in an earlier frame (then the
    /// browser hands the pixels over from its own copy, without a round trip to its GPU process).
    bool passed();
    /// The pixels read (RGBA rows bottom first, width * height * 4 bytes) into `out`.
    void read(unsigned char* out);
    bool pending() const { return fence_ != nullptr; }
    void clear();
    /// The context was lost: the fence is gone with it (nothing of it is freed).
    void lost() {
        fence_ = nullptr;
        buffer_ = 0;
        buffer_bytes_ = 0;
    }

private:
    void* fence_ = nullptr;
    bool seen_ = false;  ///< the fence was seen passed (the pixels are read at the next look)
    unsigned buffer_ = 0;
    size_t buffer_bytes_ = 0, bytes_ = 0;
};

}  // namespace eng
