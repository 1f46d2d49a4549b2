// HelloWorld: the title screen. Its back key is only listened to one second after creation, once the
// more-games request has gone to the host.
#include "menus/HelloWorld.h"

#include <string>
#include <vector>

#include "bridge/AdmobHelper.h"
#include "engine/core/actions.h"
#include "engine/core/sprite.h"
#include "scaffold/kit.h"
#include "scaffold/settings_panels.h"

namespace {

// Builds the title screen and routes its input. init() creates the animated sprites, two corner
// menus and the settings panel, then registers for touches. Play and video are plain sprites that
// touch_began() hit-tests, while the description and page buttons are menu items with their own
// callbacks. The keyboard stays off until set_keypad_enable() runs from a one-shot timer.
constexpr float kButtonPulseSeconds = 0.7f;
// Eight frames of 0.2 s make a 1.6 s cycle: 1.4 s with Character-1.png, then 0.2 s with
// Character-2.png.
constexpr float kCharacterFrameSeconds = 0.2f;
constexpr int kCharacterOpenFrames = 7;  // eyes open this many frames, then one blink
constexpr float kKeypadDelay = 1;
constexpr int kCornerButtonTag = 1;
// Keeps both corner menus above the settings panel at z 5 and the sprites below it.
constexpr int kCornerButtonZ = 100;
constexpr int kPanelZ = 5;

eng::Action* blinking() {
    // Repeats the same image instead of using a longer frame, because animate() takes a single
    // duration for all frames.
    std::vector<std::string> frames(kCharacterOpenFrames, "Character-1.png");
    frames.emplace_back("Character-2.png");
    return eng::repeat_forever(eng::animate(std::move(frames), kCharacterFrameSeconds));
}

}  // namespace

bool HelloWorld::init() {
    if (!prologue_layer()) return false;
    set_touch_enable(0);

    const eng::Vec2 ratios = design_ratios();
    const float scale = design_scale();

    background = kit::add_sprite(this, "background", "main_bg.png", {384, 512}, ratios);
    title = kit::add_sprite(this, "title", "Title_Vantaris-vurez.png", {431.920868f, 870.440857f}, ratios);
    title->run_action(kit::sway_forever(0.5f, -3, 3));

    character = kit::add_sprite(this, "character", "Character-1.png", {271, 360}, ratios);
    character->run_action(blinking());
    // Runs alongside the blink: one action swaps the image and the other changes the scale, so
    // they don't disturb each other.
    character->run_action(kit::pulse_forever(1, 0.95f * scale, scale));

    play_button = kit::add_sprite(this, "play_button", "Play-Button.png", {384, 200}, ratios);
    play_button->run_action(kit::pulse_forever(kButtonPulseSeconds, 0.9f, 1.0f));
    video_button = kit::add_sprite(this, "video_button", "video_ads_button.png", {100, 200}, ratios);
    video_button->run_action(kit::pulse_forever(kButtonPulseSeconds, 1.0f, 1.1f));

    description_item = kit::make_button("description_item", "Description.png", kCornerButtonTag, scale,
                                        [this](eng::Node* sender) { Desc_clicked(sender); });
    description_item->run_action(kit::pulse_forever(kButtonPulseSeconds, 1.0f, 1.1f));
    description_menu =
        kit::add_menu(this, "description_menu", description_item, {75.506287f, 940.273621f}, kCornerButtonZ);

    page_item = kit::make_button("page_item", "FaceBook_sharing.png", kCornerButtonTag, scale,
                                 [this](eng::Node* sender) { Facebook_clicked(sender); });
    page_item->run_action(kit::pulse_forever(kButtonPulseSeconds, 1.0f, 1.1f));
    page_menu = kit::add_menu(this, "page_menu", page_item, {75.506287f, 768.273621f}, kCornerButtonZ);

    add_child(Baby_setting_panel::create(), kPanelZ);

    // touch_began() reads play_button and video_button, so both must exist before touches arrive.
    register_touch_listener();
    // Runs once; the callback's float parameter is there for the scheduler and isn't used.
    schedule_once(&HelloWorld::set_keypad_enable, kKeypadDelay);
    start_view_scale_poll();
    return true;
}

bool HelloWorld::touch_began(eng::Touch& touch) {
    const eng::Vec2 p = touch_point(touch);
    // There is no return after the change of screen, so the video button is still tested for the
    // same touch.
    if (kit::hit(play_button, p)) {
        kit::play("play_btn.mp3");
        kit::go_to(ScreenRoute::level_screen);
    }
    if (kit::hit(video_button, p)) kit::show_rewarded_video(*this);
    return true;
}

void HelloWorld::Desc_clicked(eng::Node*) {
    kit::play("play_btn.mp3");
    kit::go_to(ScreenRoute::description);
}

void HelloWorld::Facebook_clicked(eng::Node*) {
    kit::play("play_btn.mp3");
    AdmobHelper::facebook_page();
}

void HelloWorld::set_keypad_enable(float) {
    // Called before the keyboard is enabled, so the back key can't act until this request has been
    // made.
    AdmobHelper::moreGames();
    set_keyboard_enabled(true);
}
