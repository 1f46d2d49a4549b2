// Image buttons and the menus that hold them. The menu is the touch listener: it claims and swallows a
// touch that begins on one of its items and fires that item when the touch ends on it.
#include "engine/core/menu.h"

#include "engine/core/events.h"
#include "engine/core/trace.h"

namespace eng {

namespace {

/// True when `world` falls on `node`'s content rectangle (edges included). A node whose world
/// transform is singular cannot be hit.
bool hits(const Node* node, Vec2 world) {
    const Affine to_world = node->node_to_world();
    if (to_world.singular()) return false;
    const Vec2 local = to_world.inverse().apply(world);
    const Size s = node->content_size();
    return Rect(0, 0, s.width, s.height).contains(local);
}

}  // namespace

// ---- Image button ----------------------------------------------------------------------------------

bool MenuItemImage::init(const std::string& normal, const std::string& selected, Callback cb) {
    if (!Node::init()) return false;
    set_anchor({0.5f, 0.5f});
    callback_ = std::move(cb);
    normal_ = make<Sprite>();
    selected_img_ = make<Sprite>();
    for (Sprite* s : {normal_, selected_img_}) {
        s->set_anchor({0, 0});
        add_child(s);
    }
    set_normal_image(normal);
    set_selected_image(selected);
    return true;
}

void MenuItemImage::set_selected(bool s) {
    selected_ = s;
    refresh();
}

void MenuItemImage::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item (or replace the scene): keep it and the callback alive.
    Ptr<MenuItemImage> keep(this);
    const Callback cb = callback_;
    cb(this);
}

void MenuItemImage::set_normal_image(const std::string& file) {
    normal_file_ = file;
    normal_->set_image(file);
    set_content_size(normal_->content_size());
    refresh();
}

void MenuItemImage::set_selected_image(const std::string& file) {
    selected_file_ = file;
    selected_img_->set_image(file);
    refresh();
}

void MenuItemImage::set_opacity(uint8_t o) {
    Node::set_opacity(o);
    normal_->set_opacity(o);
    selected_img_->set_opacity(o);
}

void MenuItemImage::refresh() {
    // Without a selected picture the normal one stays up while pressed.
    const bool show_selected = selected_ && !selected_file_.empty();
    normal_->set_visible(!show_selected);
    selected_img_->set_visible(show_selected);
}

const std::string& MenuItemImage::shown_image() const {
    return selected_ && !selected_file_.empty() ? selected_file_ : normal_file_;
}

void MenuItemImage::dump_fields(JsonWriter& out) const {
    Node::dump_fields(out);
    out.field("image", shown_image());
    out.field("enabled", enabled_);
}

// ---- Menu ------------------------------------------------------------------------------------------

bool Menu::init() {
    if (!Layer::init()) return false;
    TouchHandlers h;
    h.swallow = true;
    h.began = [this](Touch& t) { return on_touch_began(t); };
    h.moved = [this](Touch& t) { on_touch_moved(t); };
    h.ended = [this](Touch& t) { on_touch_ended(t); };
    h.cancelled = [this] { on_touch_cancelled(); };
    set_touch_handlers(std::move(h));
    return true;
}

bool Menu::init(MenuItemImage* item) {
    if (!init()) return false;
    add_item(item);
    return true;
}

void Menu::add_item(MenuItemImage* item) {
    if (item) add_child(item);
}

void Menu::set_opacity(uint8_t o) {
    Node::set_opacity(o);
    for (Node* child : children()) child->set_opacity(o);
}

MenuItemImage* Menu::item_at(Vec2 world) const {
    const NodeList& kids = children();
    for (size_t i = kids.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItemImage*>(kids[i]);
        if (item && item->visible() && item->enabled() && hits(item, world)) return item;
    }
    return nullptr;
}

bool Menu::ancestors_visible() const {
    for (const Node* n = this; n; n = n->parent())
        if (!n->visible()) return false;
    return true;
}

bool Menu::on_touch_began(Touch& t) {
    if (!enabled_ || !ancestors_visible()) return false;
    MenuItemImage* item = item_at(t.location);
    if (!item) return false;
    if (tracked_) tracked_->set_selected(false);
    tracked_ = item;
    item->set_selected(true);
    return true;
}

void Menu::on_touch_moved(Touch& t) {
    if (!tracked_) return;
    // Selected while the touch is on the item it began on.
    tracked_->set_selected(item_at(t.location) == tracked_.get());
}

void Menu::on_touch_ended(Touch& t) {
    Ptr<MenuItemImage> item = std::move(tracked_);
    tracked_.reset();
    if (!item) return;
    item->set_selected(false);
    if (item_at(t.location) == item.get()) item->activate();
}

void Menu::on_touch_cancelled() {
    if (tracked_) tracked_->set_selected(false);
    tracked_.reset();
}

void Menu::dump_fields(JsonWriter& out) const {
    Node::dump_fields(out);
    out.field("enabled", enabled_);
}

}  // namespace eng
