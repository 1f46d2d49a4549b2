// Pictures read back behind a fence (see gl_fence.h): WebGL 2's pixel buffers and fences, in the
// browser build only.
#include "engine/sdl/gl_fence.h"

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#include <emscripten/html5.h>
#endif

namespace eng {

#if defined(__EMSCRIPTEN__)

bool GlFence::available() {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (!context) return false;
    EmscriptenWebGLContextAttributes attributes;
    if (emscripten_webgl_get_context_attributes(context, &attributes) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    return attributes.majorVersion >= 2;
}

// glGetBufferSubData is WebGL 2's own way to read a buffer (GL ES 3 has only mapping).
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);

GlFence::~GlFence() {
    clear();
    if (buffer_) glDeleteBuffers(1, &buffer_);
}

bool GlFence::start(int width, int height) {
    clear();
    if (width <= 0 || height <= 0) return false;
    bytes_ = size_t(width) * size_t(height) * 4;
    if (!buffer_) glGenBuffers(1, &buffer_);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer_);
    if (buffer_bytes_ < bytes_) {
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes_), nullptr, GL_STREAM_READ);
        buffer_bytes_ = bytes_;
    }
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);  // into the buffer: queued
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    seen_ = false;
    if (fence_) glFlush();  // the GPU starts on it now, not at the end of the frame
    return fence_ != nullptr;
}

bool GlFence::passed() {
    if (!fence_) return true;
    if (seen_) return true;
    // No waiting (a browser allows none): the state as the GPU last reported it.
    if (glClientWaitSync(static_cast<GLsync>(fence_), 0, 0) == GL_TIMEOUT_EXPIRED) return false;
    seen_ = true;
    return false;
}

void GlFence::read(unsigned char* out) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer_);
    glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes_), out);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    clear();
}

void GlFence::clear() {
    if (fence_) glDeleteSync(static_cast<GLsync>(fence_));
    fence_ = nullptr;
}

#else

bool GlFence::available() { return false; }
GlFence::~GlFence() = default;
bool GlFence::start(int, int) { return false; }
bool GlFence::passed() { return true; }
void GlFence::read(unsigned char*) {}
void GlFence::clear() {}

#endif

}  // namespace eng
