// Menus of image buttons. A menu claims (and swallows) a touch that begins on one of its enabled,
// visible items while the menu is enabled and all its ancestors are visible; the item's callback
// runs when that touch ends on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/sprite.h"

namespace eng {

class MenuItemImage : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    bool init(const std::string& normal, const std::string& selected, Callback cb);
    const char* class_name() const override { return "MenuItemImage"; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool e) { enabled_ = e; }
    bool selected() const { return selected_; }
    void set_selected(bool s);
    void activate();
    /// Replaces the normal / selected images (the sound switch swaps its pictures this way).
    void set_normal_image(const std::string& file);
    void set_selected_image(const std::string& file);
    const std::string& normal_image() const { return normal_file_; }
    Sprite* normal_sprite() const { return normal_; }
    Sprite* selected_sprite() const { return selected_img_; }
    /// The picture shown now: the selected one while pressed (when it has one), else the normal one.
    const std::string& shown_image() const;
    /// Fades the button's pictures with it.
    void set_opacity(uint8_t o) override;

    void dump_fields(JsonWriter& out) const override;

private:
    void refresh();
    Sprite* normal_ = nullptr;
    Sprite* selected_img_ = nullptr;
    std::string normal_file_, selected_file_;
    Callback callback_;
    bool enabled_ = true, selected_ = false;
};

class Menu : public Layer {
public:
    bool init() override;
    /// A menu holding `item` at its origin.
    bool init(MenuItemImage* item);
    const char* class_name() const override { return "Menu"; }
    void add_item(MenuItemImage* item);
    bool enabled() const { return enabled_; }
    void set_enabled(bool e) { enabled_ = e; }
    /// Fades the items with the menu.
    void set_opacity(uint8_t o) override;
    void dump_fields(JsonWriter& out) const override;

private:
    MenuItemImage* item_at(Vec2 world) const;
    bool ancestors_visible() const;
    bool on_touch_began(Touch& t);
    void on_touch_moved(Touch& t);
    void on_touch_ended(Touch& t);
    void on_touch_cancelled();
    bool enabled_ = true;
    /// The item the claimed touch began on; held so removing it mid-touch cannot leave it dangling.
    Ptr<MenuItemImage> tracked_;
};

}  // namespace eng
