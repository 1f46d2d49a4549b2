// The two fan-out settings panels: a toggle stacked over four buttons (the screen-specific tag-2
// button, sound, share, more games). Baby_setting_panel sits on the main menu and fans upwards;
// Setting_Playarea sits on the level screen and in every activity and fans to the right. One
// implementation; what differs is the PanelStyle row of each class.
#pragma once

#include <cstdint>

#include "engine/core/layer.h"
#include "scaffold/kit.h"

namespace eng {
class Menu;
class MenuItemImage;
}  // namespace eng

/// One class's row of the difference table (scaffold/settings_panels.cpp).
struct PanelStyle;

class SettingsPanel : public eng::Layer {
public:
    enum Tag { toggle_tag = 1, tag2_tag = 2, sound_tag = 3, share_tag = 4, more_tag = 5 };
    static constexpr int kButtons = 5;

    bool init() override;
    const char* class_name() const override;

    /// Handler of all five buttons, by the sender's tag. Other screens fold or open the panel by
    /// calling it with toggle_item.
    void panel_clicked(eng::Node* sender);
    /// Disables / re-enables every menu in button_menus (the one-second guard after a tap).
    void panel_desable(float dt);
    void panel_enable(float dt);

    int32_t button_count = 0;
    int32_t fan_direction = 0;  ///< 1 down, 2 up, 3 right, 4 left
    bool is_open = false;
    eng::MenuItemImage* toggle_item = nullptr;
    eng::MenuItemImage* sound_item = nullptr;
    eng::MenuItemImage* share_item = nullptr;
    eng::MenuItemImage* more_item = nullptr;
    /// The five menus in fan order, numbered 1 to 5: toggle, tag 2, sound, share, more.
    kit::Numbered<eng::Menu, kButtons> button_menus;

protected:
    explicit SettingsPanel(const PanelStyle& style) : style_(style) {}
    /// The class's own field for the tag-2 button (rate_us_item or menu_item).
    virtual eng::MenuItemImage*& tag2_item() = 0;

private:
    void fan();
    void switch_sound();
    const PanelStyle& style_;
};

/// The main-menu panel: fans up from design (700, 200); its tag-2 button asks for a rating.
class Baby_setting_panel : public SettingsPanel {
public:
    Baby_setting_panel();
    static Baby_setting_panel* create();

    eng::MenuItemImage* rate_us_item = nullptr;

protected:
    eng::MenuItemImage*& tag2_item() override { return rate_us_item; }
};

/// The in-game panel: fans right from design (60, 960); its tag-2 button returns to level selection.
/// (A global variable shares this name; write `class Setting_Playarea` where the type is meant.)
class Setting_Playarea : public SettingsPanel {
public:
    Setting_Playarea();
    static Setting_Playarea* create();

    /// Replaces the running scene with the level screen (0.5 s after the menu button).
    void goto_levelScreen(float dt);

    eng::MenuItemImage* menu_item = nullptr;

protected:
    eng::MenuItemImage*& tag2_item() override { return menu_item; }
};

// The settings panel of the current photo view, and of the current spa scene (not owning).
extern class Setting_Playarea* Setting_Playarea1;
extern class Setting_Playarea* Setting_Playarea;
/// Both references back to nullptr (a new game).
void reset_settings_panel_refs();
