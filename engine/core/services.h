// The engine's services in one object: every piece of engine state that lives as long as the process.
// Each service's instance() is a thin forward to its member here, and reset() puts all of it, the
// modules' private state included, back to how a new process finds it.
#pragma once

#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/files.h"
#include "engine/core/label.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/render_target.h"
#include "engine/core/store.h"
#include "engine/core/texture.h"

namespace eng {

class Services {
public:
    static Services& get();
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    /// Returns the engine to its start state, as a new process finds it: the picture saves finished
    /// and reported, the scenes and everything under them destroyed, queued work dropped, the image,
    /// sound and particle-list caches emptied, the store closed, the random source, the files' folders,
    /// the trace and the log back at their defaults, the application object deleted, and the backends
    /// uninstalled. Close the platform first (platform_close()): its backends are its own.
    void reset();

    // In the order they may rely on each other; at exit they are destroyed in reverse.
    AutoreleasePool autorelease;
    Files files;
    Random random;
    Store store;
    Audio audio;
    Fonts fonts;
    TextureCache textures;
    Director director;
    SaveQueue saves;  ///< after the director: its worker posts to the main thread until it is joined
};

}  // namespace eng
