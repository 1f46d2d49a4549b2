// Rate_Us_Popup_screen: backdrop, popup, title, rate and cancel. A rating stores 2 under
// "chack_lock_level"; the level screen's per-frame poll then unlocks tile 3.
#include "menus/Rate_Us_Popup_screen.h"

#include "bridge/AdmobHelper.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/core/store.h"
#include "scaffold/kit.h"
#include "state/keys.h"

namespace {

constexpr int kBackdropTag = 1000;
constexpr int kRateTag = 2000;
constexpr int kCancelTag = 3000;
constexpr float kButtonScale = 0.9f;
constexpr float kRatePulseSeconds = 0.8f;
constexpr float kRatePulseLow = 0.85f;
// A raw position, not passed through design_point, that close() uses to move the popup's parts out
// of view.
constexpr eng::Vec2 kParked{2000, 2000};

}  // namespace

bool Rate_Us_Popup_screen::init() {
    if (!prologue_layer()) return false;
    prologue_common();

    const eng::Vec2 per_axis{design_ratio_x, design_ratio_y};
    const eng::Vec2 button_scale{kButtonScale * design_ratio_x, kButtonScale * design_ratio_y};
    // make_button takes a single scale, so it gets 1 and the item is then scaled separately on
    // each axis. The inner lambda copies the handler pointer, since it is called long after this
    // helper's arguments are gone.
    auto button = [this](const char* name, const char* image, int tag, eng::Vec2 scale,
                         void (Rate_Us_Popup_screen::*handler)(eng::Node*)) {
        eng::MenuItemImage* item = kit::make_button(
            name, image, tag, 1, [this, handler](eng::Node* sender) { (this->*handler)(sender); });
        item->set_scale(scale.x, scale.y);
        return item;
    };

    backdrop_item = button("backdrop_item", "level_Background.png", kBackdropTag, per_axis,
                           &Rate_Us_Popup_screen::Button_TouchMethod);
    // The backdrop, popup, title and buttons share one z, so creation order decides what covers
    // what. The backdrop has to be added first and the buttons after the popup image.
    backdrop_menu = kit::add_menu(this, "backdrop_menu", backdrop_item, {384, 512}, 0);
    popup_sprite = kit::add_sprite(this, "popup_sprite", "rate_popup.png", {384, 512}, per_axis);
    title_sprite =
        kit::add_sprite(this, "title_sprite", "rate_title.png", {384.997955f, 598.857361f}, per_axis);

    rate_item = button("rate_item", "rateus_button.png", kRateTag, button_scale,
                       &Rate_Us_Popup_screen::rate_TouchMethod);
    // The pulse peaks at kButtonScale and dips to 0.85, so the button shrinks from its normal
    // factor and never grows past it.
    rate_item->run_action(kit::pulse_forever(kRatePulseSeconds, kRatePulseLow, kButtonScale));
    rate_menu = kit::add_menu(this, "rate_menu", rate_item, {293.14389f, 391.198425f}, 0);

    cancel_item = button("cancel_item", "cancel.png", kCancelTag, button_scale,
                         &Rate_Us_Popup_screen::cancel_TouchMethod);
    cancel_menu = kit::add_menu(this, "cancel_menu", cancel_item, {481.835602f, 391.198425f}, 0);
    cancel_menu->set_scale(per_axis.x, per_axis.y);

    register_touch_listener();
    start_view_scale_poll();
    return true;
}

// Deliberately empty: a tap on the backdrop neither closes the popup nor stores anything. Only the
// two buttons do that.
void Rate_Us_Popup_screen::Button_TouchMethod(eng::Node*) {}

// No result of the rating request is looked at, so the tap itself earns the unlock. The value is
// stored and flushed before the popup closes.
void Rate_Us_Popup_screen::rate_TouchMethod(eng::Node*) {
    kit::play("click.mp3");
    AdmobHelper::rateUs();
    eng::Store& store = eng::Store::instance();
    store.set_int(kLockLevelKey, kLevelUnlocked);
    store.flush();
    close();
}

// Leaves the store untouched, so cancelling unlocks nothing.
void Rate_Us_Popup_screen::cancel_TouchMethod(eng::Node*) {
    kit::play("click.mp3");
    close();
}

// Closing removes nothing: the parts are only moved away, so the node, its fields and the rate
// button's pulse live on. The backdrop is moved by its menu, but rate and cancel by their items,
// whose positions count from their own menus. A part added to the popup must join this list or it
// stays on screen.
void Rate_Us_Popup_screen::close() {
    // The casts give the braced list one element type, which the loop needs because menus, sprites
    // and items are different classes.
    for (eng::Node* part : {static_cast<eng::Node*>(backdrop_menu), static_cast<eng::Node*>(popup_sprite),
                            static_cast<eng::Node*>(title_sprite), static_cast<eng::Node*>(rate_item),
                            static_cast<eng::Node*>(cancel_item)})
        part->set_position(kParked);
}
