// HelloWorld: placeholder declaration; the screen's own content is being written.
#pragma once

#include "scaffold/screen.h"

class HelloWorld : public Screen<HelloWorld> {
public:
    static constexpr ScreenTraits traits{"HelloWorld", BackAction::exit_dialog, 0, false};
    bool init() override;
};
