// The application base the game derives from. The platform runs: context_attributes(), then
// on_launch() once; on_background() / on_foreground() as the host comes and goes.
#pragma once

namespace eng {

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* instance();

    virtual bool on_launch() = 0;
    virtual void on_background() = 0;
    virtual void on_foreground() = 0;
    virtual void init_context_attributes() {}

    /// What init_context_attributes() asked for.
    static void set_context_attributes(const ContextAttributes& a);
    static const ContextAttributes& context_attributes();
};

}  // namespace eng
