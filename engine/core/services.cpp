// The services object and the one reset that reaches every piece of engine state.
#include "engine/core/services.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/particles.h"
#include "engine/core/trace.h"

namespace eng {

Services& Services::get() {
    static Services services;
    return services;
}

void Services::reset() {
    // Work still in flight first: the saves read pictures that the scenes below may hold.
    saves.reset();
    // The scenes, the queued work and the render view; the step lists still hold the last scene's
    // nodes, so the tree dies once they let go.
    director.reset();
    reset_node_runtime();
    autorelease.drain();
    // Caches only after the nodes that point into them are gone.
    reset_particle_lists();
    textures.reset();
    audio.reset();
    fonts = Fonts{};
    store = Store{};
    files = Files{};
    random = Random{};
    delete Application::instance();
    Application::set_context_attributes(ContextAttributes{});
    Trace::set_output(nullptr);
    set_log_to_stderr(true);
}

}  // namespace eng
