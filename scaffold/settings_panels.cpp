// The settings panels. Both classes run the same code; kBabyStyle and kPlayareaStyle hold every
// difference between them.
#include "scaffold/settings_panels.h"

#include <iterator>

#include "bridge/AdmobHelper.h"
#include "engine/core/actions.h"
#include "engine/core/audio.h"
#include "engine/core/log.h"
#include "scaffold/design.h"
#include "scaffold/kit.h"
#include "scaffold/screen.h"
#include "state/globals.h"

/// A button's squeeze after a tap: up to three scale-to steps, multiples of design_scale.
struct Pulse {
    // run_pulse plays three entries when this is 3 and the first two otherwise, so a two-step
    // pulse can leave its third scale and time at zero.
    int steps;
    float scales[3];
    float seconds[3];
};

struct PanelStyle {
    const char* class_name;
    eng::Vec2 home;  ///< design point where all five menus sit while folded
    int32_t fan_direction;
    const char* tag2_name;
    const char* tag2_image;
    Pulse tag2_pulse;
    // The row gets the panel as its base class and casts it when it needs a member of its own
    // class.
    void (*tag2_action)(SettingsPanel& panel);
    float toggle_turn;  ///< degrees the toggle turns when opening (back when closing); 0: none
    bool sound_pulse;
    bool share_extra_sound;
    Pulse more_pulse;
};

namespace {

constexpr Pulse kLongPulse{3, {0.5f, 1.2f, 1.0f}, {0.3f, 0.3f, 0.2f}};
constexpr Pulse kSharePulse{2, {0.5f, 1.0f}, {0.2f, 0.2f}};
// Long enough for this panel's menu pulse (0.2 s + 0.2 s) to finish, and short enough to fire
// before the one-second tap guard gives the buttons back.
constexpr float kLevelScreenDelay = 0.5f;

// The difference table of the two panels.
constexpr PanelStyle kBabyStyle{
    .class_name = "Baby_setting_panel",
    .home = {700, 200},
    .fan_direction = 2,
    .tag2_name = "rate_us_item",
    .tag2_image = "Rate-Us.png",
    .tag2_pulse = kLongPulse,
    .tag2_action =
        [](SettingsPanel&) {
            eng::log("RATE US");
            AdmobHelper::rateUs();  // a rating from here does not unlock level 3
        },
    .toggle_turn = 0,
    .sound_pulse = true,
    .share_extra_sound = true,
    .more_pulse = kLongPulse,
};

constexpr PanelStyle kPlayareaStyle{
    .class_name = "Setting_Playarea",
    .home = {60, 960},
    .fan_direction = 3,
    .tag2_name = "menu_item",
    .tag2_image = "Menu-Button.png",
    .tag2_pulse = {2, {0.9f, 1.0f}, {0.2f, 0.2f}},
    .tag2_action =
        [](SettingsPanel& panel) {
            // The cast holds because Setting_Playarea's constructor alone passes this row to
            // SettingsPanel. The word `class` is needed: the global variable of the same name
            // hides the type here.
            static_cast<class Setting_Playarea&>(panel).schedule_once(&Setting_Playarea::goto_levelScreen,
                                                                      kLevelScreenDelay);
        },
    .toggle_turn = 180,
    .sound_pulse = false,
    .share_extra_sound = false,
    .more_pulse = {3, {0.5f, 1.0f, 1.0f}, {0.3f, 0.3f, 0.2f}},
};

// Unit steps of the fan directions 1 down, 2 up, 3 right, 4 left (index 0 unused).
/// Indexed by fan_direction: none, 1 down, 2 up, 3 right, 4 left.
constexpr eng::Vec2 kFanSteps[] = {{0, 0}, {0, -1}, {0, 1}, {1, 0}, {-1, 0}};
static_assert(std::size(kFanSteps) == 5, "one step per fan direction 1 to 4, after the unused 0");
constexpr float kFanSpacing = 120;  // design units between neighbouring buttons when open
constexpr float kFanFirstSeconds = 0.5f;
// Each further button travels 0.2 s longer: 0.5 s for the toggle, then 0.7, 0.9, 1.1 and 1.3 s.
constexpr float kFanSecondsStep = 0.2f;
constexpr float kToggleTurnSeconds = 0.5f;
constexpr float kTapGuardSeconds = 1;
constexpr int kMenuZ = 100;
constexpr float kToggleScale = 1.2f;

// The sound switch's two states.
struct SoundState {
    const char* image;
    float effects_volume, music_volume;
};
constexpr SoundState kSoundOn{"Sound-On.png", 1.0f, 0.5f};
constexpr SoundState kSoundOff{"Sound-Off.png", 0, 0};

const SoundState& sound_state() { return is_music_on ? kSoundOn : kSoundOff; }

// The scales are absolute targets, and each pulse in the tables ends on 1.0, so a button comes
// back to design_scale. With a design_scale of 0.8, kLongPulse goes to 0.4, 0.96 and 0.8. The
// toggle rests at 1.2 times that scale and must not be pulsed with these values.
void run_pulse(eng::Node* button, const Pulse& p) {
    const float k = design_scale();
    eng::Action* a = eng::scale_to(p.seconds[0], p.scales[0] * k);
    eng::Action* b = eng::scale_to(p.seconds[1], p.scales[1] * k);
    button->run_action(p.steps == 3 ? eng::sequence(a, b, eng::scale_to(p.seconds[2], p.scales[2] * k))
                                    : eng::sequence(a, b));
}

}  // namespace

bool SettingsPanel::init() {
    if (!eng::Layer::init()) return false;
    set_name(style_.class_name);
    button_count = kButtons;
    fan_direction = style_.fan_direction;

    const float scale = design_scale();
    // The tag does three jobs: panel_clicked switches on it, it numbers the menu in button_menus,
    // and that number sets the button's place in the fan. Each button has a menu of its own so
    // that fan() can move it separately.
    auto add_button = [&](int tag, const char* name, const char* image, float k) {
        eng::MenuItemImage* item = kit::make_button(name, image, tag, k * scale,
                                                    [this](eng::Node* sender) { panel_clicked(sender); });
        button_menus[tag] =
            kit::add_menu(this, kit::indexed("button_menus", tag).c_str(), item, style_.home, kMenuZ);
        return item;
    };

    // Added bottom to top: the toggle, last, covers the other four while the panel is folded.
    tag2_item() = add_button(tag2_tag, style_.tag2_name, style_.tag2_image, 1);
    sound_item = add_button(sound_tag, "sound_item", sound_state().image, 1);
    // Every screen with a panel re-applies the switch, so a muted game stays muted on the next screen.
    eng::Audio& audio = eng::Audio::instance();
    // Volumes are set before the music resumes, so it comes back at the right level. The muted
    // branch pauses nothing; it sets both volumes to zero.
    if (is_music_on) {
        audio.set_music_volume(kSoundOn.music_volume);
        audio.set_effects_volume(kSoundOn.effects_volume);
        audio.resume_music();
    } else {
        audio.set_effects_volume(kSoundOff.effects_volume);
        audio.set_music_volume(kSoundOff.music_volume);
    }
    share_item = add_button(share_tag, "share_item", "main_Share-Button.png", 1);
    more_item = add_button(more_tag, "more_item", "More.png", 1);
    toggle_item = add_button(toggle_tag, "toggle_item", "Setting-Button.png", kToggleScale);
    return true;
}

const char* SettingsPanel::class_name() const { return style_.class_name; }

void SettingsPanel::panel_clicked(eng::Node* sender) {
    const int tag = sender->tag();
    // The guard blocks all five menus, not just the tapped one, so a second tap cannot start
    // another fan or scene change during it. A direct call to panel_clicked from code is not held
    // back by it.
    panel_desable(0);
    schedule_once(&SettingsPanel::panel_enable, kTapGuardSeconds);
    kit::play("tap_sound.mp3");

    switch (tag) {
        case toggle_tag:
            fan();
            break;
        case tag2_tag:
            run_pulse(tag2_item(), style_.tag2_pulse);
            style_.tag2_action(*this);
            break;
        case sound_tag:
            if (style_.sound_pulse) run_pulse(sound_item, kLongPulse);
            switch_sound();
            break;
        case share_tag:
            if (style_.share_extra_sound) kit::play("tap_sound.mp3");
            run_pulse(share_item, kSharePulse);
            AdmobHelper::shareApp();
            break;
        case more_tag:
            run_pulse(more_item, style_.more_pulse);
            eng::log("More_games");
            AdmobHelper::moreGames();
            break;
        default:
            break;
    }
}

// Moves each menu by a distance relative to where it stands. Closing uses the same distances with
// the sign turned, which is what brings the menus back to `home`; no end position is stored.
void SettingsPanel::fan() {
    is_open = !is_open;
    // is_open already holds the new state here. Opening gives the offsets 0, 120, 240, 360 and 480
    // design units, closing 0, -120, -240, -360 and -480.
    const float spacing = is_open ? kFanSpacing : -kFanSpacing;
    // A direction outside 1 to 4 gives a zero step: the buttons stay stacked, though is_open still
    // flips.
    const eng::Vec2 step = fan_direction >= 1 && fan_direction <= 4 ? kFanSteps[fan_direction] : eng::Vec2{};
    float seconds = kFanFirstSeconds;
    float length = 0;
    // button_count is a public field, so it is capped at the number of menus that exist; zero or
    // less moves nothing.
    const int count = button_count < kButtons ? button_count : kButtons;
    for (int k = 1; k <= count; ++k) {
        // The toggle (k = 1) has length 0 and stays put. With fan direction 2 the fifth button
        // goes from design y 200 to 680.
        const eng::Vec2 by{design_x(step.x * length), design_y(step.y * length)};
        button_menus[k]->run_action(
            eng::sequence(eng::delay(0), eng::ease_back_out(eng::move_by(seconds, by))));
        length += spacing;
        seconds += kFanSecondsStep;
    }
    if (style_.toggle_turn != 0)
        toggle_item->run_action(eng::sequence(
            eng::delay(0),
            eng::rotate_by(kToggleTurnSeconds, is_open ? style_.toggle_turn : -style_.toggle_turn)));
}

// Flips the flag first, because sound_state() derives the image and both volumes from it.
void SettingsPanel::switch_sound() {
    is_music_on = !is_music_on;
    const SoundState& now = sound_state();
    sound_item->set_normal_image(now.image);
    sound_item->set_selected_image(now.image);
    eng::Audio& audio = eng::Audio::instance();
    audio.set_effects_volume(now.effects_volume);
    audio.set_music_volume(now.music_volume);
    // Heard because the effects volume has just been raised. When muting, the tap sound of
    // panel_clicked has already been started at the old volume.
    if (is_music_on) kit::play("tap_sound.mp3");
}

// The unnamed float is there for the scheduler's signature and is ignored. Slots without a menu
// are skipped.
void SettingsPanel::panel_desable(float) {
    for (eng::Menu* menu : button_menus.all())
        if (menu) menu->set_enabled(false);
}

void SettingsPanel::panel_enable(float) {
    for (eng::Menu* menu : button_menus.all())
        if (menu) menu->set_enabled(true);
}

Baby_setting_panel::Baby_setting_panel() : SettingsPanel(kBabyStyle) {}

Baby_setting_panel* Baby_setting_panel::create() { return eng::make<Baby_setting_panel>(); }

Setting_Playarea::Setting_Playarea() : SettingsPanel(kPlayareaStyle) {}

// The trailing return type is looked up inside the class, where the name means the type; written
// in front, it would find the global variable instead.
auto Setting_Playarea::create() -> Setting_Playarea* { return eng::make<Setting_Playarea>(); }

void Setting_Playarea::goto_levelScreen(float) { kit::go_to(ScreenRoute::level_screen); }

class Setting_Playarea* Setting_Playarea1 = nullptr;
class Setting_Playarea* Setting_Playarea = nullptr;

// Clears the pointers and leaves the panels themselves alone. Code that uses them has to allow for
// nullptr, as the spa scene does when its treatment ends.
void reset_settings_panel_refs() {
    Setting_Playarea1 = nullptr;
    Setting_Playarea = nullptr;
}
