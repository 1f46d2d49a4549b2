// The one application object and the context attributes it asked for.
#include "engine/core/application.h"

namespace eng {

namespace {

Application* g_application = nullptr;
ContextAttributes g_attributes;

}  // namespace

Application::Application() { g_application = this; }

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

void Application::set_context_attributes(const ContextAttributes& a) { g_attributes = a; }

const ContextAttributes& Application::context_attributes() { return g_attributes; }

}  // namespace eng
