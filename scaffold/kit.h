// The kit every screen is built with: named sprites and one-button menus placed in the design space,
// hit tests and moves in design units, lists numbered from 1, item image names, the video button,
// the repeated pulses and frame loops, the way to another screen, and the thumbnail side panel of
// the makeup and the dress-up.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/menu.h"
#include "scaffold/screen.h"

namespace eng {
class Action;
class Node;
class Sprite;
}  // namespace eng

namespace kit {

// ---- Numbered lists and names ----------------------------------------------------------------------

/// Nodes numbered from 1 to N, as the game numbers tools, thumbnails, menus and text lines.
template <class T, int N>
struct Numbered {
    static constexpr int kCount = N;
    std::array<T*, N> items{};
    T*& operator[](int n) { return items[static_cast<size_t>(n - 1)]; }
    T* operator[](int n) const { return items[static_cast<size_t>(n - 1)]; }
    std::span<T* const> all() const { return items; }
};

/// Nodes numbered from 1, as many as a table row says (a category's items): sized once when the
/// screen is built, never in a frame.
template <class T>
struct NumberedList {
    std::vector<T*> items;
    void resize(int count) { items.assign(static_cast<size_t>(count), nullptr); }
    int count() const { return static_cast<int>(items.size()); }
    T*& operator[](int n) { return items[static_cast<size_t>(n - 1)]; }
    T* operator[](int n) const { return items[static_cast<size_t>(n - 1)]; }
    std::span<T* const> all() const { return items; }
};

/// "name[i]" for the i-th node of a numbered list.
std::string indexed(const char* name, int i);

/// `pattern` with `n` written in plain decimal in place of its "%d" (item images, thumbnails).
std::string item_file(const char* pattern, int n);

// ---- Building --------------------------------------------------------------------------------------

/// A sprite of `image` named `name`, at design point `design`, scaled (sx, sy), added at z.
eng::Sprite* add_sprite(eng::Node* parent, const char* name, const char* image, eng::Vec2 design,
                        eng::Vec2 scale, int z = 0);

/// An image button showing `image` for both states, named `name`, with `tag` and uniform `scale`.
eng::MenuItemImage* make_button(const char* name, const char* image, int tag, float scale,
                                eng::MenuItemImage::Callback on_tap);
/// A menu named `name` holding `item`, at design point `design`, added to `parent` at z.
eng::Menu* add_menu(eng::Node* parent, const char* name, eng::MenuItemImage* item, eng::Vec2 design, int z);

/// The pulsing rewarded-video button of the activities, alone in its menu at a design point, z 100;
/// `on_tap` is the screen's VideoADS_clicked.
void add_video_button(eng::Node* parent, eng::Vec2 design, eng::MenuItemImage*& button, eng::Menu*& menu,
                      eng::MenuItemImage::Callback on_tap);
/// What a screen's own video button does: click, ask the host for a rewarded video, lock input 0.8 s.
void show_rewarded_video(ScreenBase& screen);

// ---- Touches and moves in the design space ---------------------------------------------------------

// A missing node (a sprite whose image could not be made) is never hit and never moves.

/// True when `p` (window units) lies in the node's bounding box.
bool hit(const eng::Node* node, eng::Vec2 p);
/// Puts the node at design point (x, y) at once.
void place(eng::Node* node, float x, float y);
/// Moves the node to design point (x, y) over `seconds`.
void slide(eng::Node* node, float seconds, float x, float y);

/// Repeated for ever: scale-to `first` over `seconds`, then scale-to `second` over `seconds`.
eng::Action* pulse_forever(float seconds, float first, float second);
/// Repeated for ever: rotate-to `first` over `seconds`, then rotate-to `second` over `seconds`.
eng::Action* sway_forever(float seconds, float first, float second);
/// Repeated for ever: "<stem>1.png" to "<stem><count>.png", `per_frame` seconds each.
eng::Action* frames_forever(const char* stem, int count, float per_frame);

/// One sound effect at pitch 1, pan 0, gain 1.
void play(const char* sound);

/// Replaces the running scene with a new scene of the screen behind `route` (nothing while the
/// route is empty).
using ::go_to;

// ---- The thumbnail side panel (makeup and dress-up) ------------------------------------------------
//
// A screen keeps the panel in its fields side_panel, side_next_button, side_back_button and side_page,
// and one row per category: its `open` flag (an int field, at most one is 1), its item count
// (`items`), its thumbnails (`thumbs`, a NumberedList field) and the columns they slide along
// (`forward`, `back`). The panel shows one page of the open category's items on one column, items
// 1-5 on side page 0, 6-10 on page 1 and so on; the row's count gives the number of pages, and two
// arrows page it.

/// Items on one side page.
inline constexpr int kItemsPerPage = 5;
/// Design heights of one page of items on (or off) the column.
using Column = std::array<float, kItemsPerPage>;

/// Side pages of a category of `items` items.
constexpr int side_pages(int items) { return (items + kItemsPerPage - 1) / kItemsPerPage; }

/// Where one screen's panel goes when a category opens.
struct SidePanelLayout {
    eng::Vec2 panel_open;  ///< the panel
    float next_x;          ///< the forward arrow (its height is the category's)
    eng::Vec2 back_open;   ///< the back arrow
    float column_x;        ///< the thumbnail column
    float panel_seconds;   ///< the panel and its arrows slide this long
    float thumb_seconds;   ///< the thumbnails slide this long
};

/// One page step of the panel, forward or back.
struct SidePageStep {
    int direction;               ///< added to side_page (not clamped: a quick second tap goes further)
    eng::Vec2 next_to, back_to;  ///< where the two arrows slide
    const char* sound;
};

/// A category's columns for one page step: the five coming in (at column_x), the five leaving.
struct SideSlide {
    Column in;
    Column out;
    float out_x = 1500;  ///< where the leaving five go (off-screen to the right unless a row says)
};

/// The open row (open flag 1) of `rows` in `screen`, or nullptr.
template <class S, class Row>
const Row* open_row(const S& screen, std::span<const Row> rows) {
    for (const Row& r : rows)
        if (screen.*r.open == 1) return &r;
    return nullptr;
}

/// Sets the open flag of `opened` to 1 and every other row's to 0.
template <class S, class Row>
void open_only(S& screen, std::span<const Row> rows, const Row& opened) {
    for (const Row& r : rows) screen.*r.open = &r == &opened ? 1 : 0;
}

/// Slides the panel and its arrows in for the category `opened` (the forward arrow to `next_y`), and
/// its items 1-5 onto the column at the heights of `column`.
template <class S, class Row>
void open_side_panel(S& screen, const SidePanelLayout& layout, const Row& opened, float next_y,
                     const Column& column) {
    slide(screen.side_panel, layout.panel_seconds, layout.panel_open.x, layout.panel_open.y);
    slide(screen.side_next_button, layout.panel_seconds, layout.next_x, next_y);
    slide(screen.side_back_button, layout.panel_seconds, layout.back_open.x, layout.back_open.y);
    auto& thumbs = screen.*opened.thumbs;
    const int first_page = std::min(kItemsPerPage, opened.items);
    for (int n = 1; n <= first_page; ++n)
        slide(thumbs[n], layout.thumb_seconds, layout.column_x, column[static_cast<size_t>(n - 1)]);
}

/// Steps side_page and plays the step's sound. The arrow the step points along leaves and the other
/// comes in, except on a page between the first and the last, where both stay. When side_page lands
/// on one of the open category's pages with a page behind it (the one it came from), that page's items
/// leave the column and the new page's come onto it.
template <class S, class Row>
void step_side_page(S& screen, std::span<const Row> rows, const SidePanelLayout& layout,
                    const SidePageStep& step) {
    const Row* open = open_row(screen, rows);
    const int pages = open ? side_pages(open->items) : 0;
    const int page = screen.side_page + step.direction;
    const bool between = page > 0 && page < pages - 1;
    if (step.direction < 0 || !between)
        slide(screen.side_next_button, layout.panel_seconds, step.next_to.x, step.next_to.y);
    if (step.direction > 0 || !between)
        slide(screen.side_back_button, layout.panel_seconds, step.back_to.x, step.back_to.y);
    screen.side_page = page;
    play(step.sound);
    const int from = page - step.direction;
    if (!open || page < 0 || page >= pages || from < 0 || from >= pages) return;
    auto& thumbs = screen.*open->thumbs;
    const SideSlide& s = step.direction > 0 ? open->forward : open->back;
    for (int k = 0; k < kItemsPerPage; ++k) {
        const size_t at = static_cast<size_t>(k);
        const int in = page * kItemsPerPage + k + 1;
        const int out = from * kItemsPerPage + k + 1;
        if (in <= open->items) slide(thumbs[in], layout.thumb_seconds, layout.column_x, s.in[at]);
        if (out <= open->items) slide(thumbs[out], layout.thumb_seconds, s.out_x, s.out[at]);
    }
}

}  // namespace kit
