// A player's session written as headless script text, and the spa treatment played that way: each
// tool dragged from the strip over what it treats. Shared by the spa scenarios and the playthrough
// benchmark (header only: the benchmark has no test framework).
//
//     play::Script s;
//     s.raw("frames 2");
//     for (int tool = 1; tool <= 17; ++tool) play::spa_tool(s, tool);
#pragma once

#include <cstdio>
#include <string>

namespace play {

struct P {
    double x, y;
};

class Script {
public:
    Script& raw(const std::string& s) {
        text_ += s;
        text_ += '\n';
        return *this;
    }
    Script& point(const char* op, P p) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %.3f %.3f", op, p.x, p.y);
        return raw(buf);
    }
    Script& down(P p) { return point("down", p); }
    Script& move(P p) { return point("move", p); }
    Script& up(P p) { return point("up", p); }
    Script& tap(P p) { return point("tap", p); }
    Script& tap_node(const std::string& node) { return raw("tap-node " + node); }
    Script& wait(double s) { return raw("wait " + std::to_string(s)); }
    Script& dump() { return raw("dump"); }
    /// `events` moves, alternating between p and a point one unit beside it: a finger rubbing.
    Script& rub(P p, int events) {
        for (int i = 0; i < events; ++i) move(i % 2 ? P{p.x + 1, p.y + 1} : p);
        return *this;
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// ---- The spa -----------------------------------------------------------------------------------

// Where each tool's icon shows while the tool is due (strip home, strip offset (0, 10), its page).
struct Icon {
    double x, y;
    int page;
};
inline constexpr Icon kIcons[18] = {
    {},
    {140.377, 220.417, 0},
    {414.949, 240.497, 0},
    {665.537, 195.520, 0},
    {768 + 154, 187.549, 1},
    {768 + 414, 240.549, 1},
    {768 + 665, 195.549, 1},
    {1646, 230.417, 2},
    {1721, 230.417, 2},
    {1936, 240.549, 2},
    {2191, 185.549, 2},
    {2458, 177.549, 3},
    {2718, 177.549, 3},
    {2969, 177.549, 3},
    {3222, 220.417, 4},
    {3642, 250.417, 4},
    {4040, 258.417, 5},
    {4505, 195.520, 5},
};
inline P icon(int tool) {
    const Icon& i = kIcons[tool];
    return {i.x - 768.0 * i.page, i.y + 10};
}

inline constexpr P kDrops[10] = {
    {318.108, 808.513}, {384.000, 805.518}, {454.883, 814.503}, {505.800, 604.848}, {463.868, 536.959},
    {330.088, 509.005}, {270.187, 564.913}, {299.139, 632.802}, {381.004, 630.805}, {377.011, 726.647}};
inline constexpr P kPimples[6] = {{253.214, 650.715}, {296.144, 585.831}, {496.814, 650.729},
                                  {436.913, 545.905}, {392.985, 685.674}, {407.960, 840.415}};

/// A touch end away from the strip, the face's targets and the buttons.
inline constexpr P kAside{600, 420};
/// Where a held tool touches none of the face's targets.
inline constexpr P kOffFace{680, 380};

inline P offset(P p, double dx, double dy) { return {p.x + dx, p.y + dy}; }

/// After a step completed in the drag: the finger's end is lost in the 1 s pause, so a later touch
/// anywhere advances the due tool when it ends.
inline void advance(Script& s) { s.wait(1.1).tap(kAside).wait(0.9); }

inline void cream(Script& s, int tool, P mask, int events = 130) {
    s.down(icon(tool)).rub(mask, events).up(mask);
}
// The first two showers are tested by their markers at the hand plus (-65, 15).
inline void shower_on_mask(Script& s, int tool, P mask) {
    const P hand = offset(mask, 65, -15);
    s.down(icon(tool)).rub(hand, 110).up(hand);
}
/// The towels (and the third shower) pass over every drop, then rub where nothing is.
inline void over_drops(Script& s, int tool, int rubs) {
    s.down(icon(tool));
    for (P d : kDrops) s.move(d);
    s.rub(kOffFace, rubs).up(kOffFace);
}
inline void towel(Script& s, int tool) { over_drops(s, tool, 40); }
inline void shower_over_drops(Script& s, int tool) { over_drops(s, tool, 20); }
// The removers' markers sit at the hand plus (-110, 15) and (-70, 5); each target is touched once
// and shrinks for 1 s.
inline void remover(Script& s, int tool, P marker_offset) {
    s.down(icon(tool));
    for (P p : kPimples) s.move(offset(p, -marker_offset.x, -marker_offset.y));
    s.wait(1.05).move(kOffFace).up(kOffFace);
}
inline void tweezers(Script& s) {
    // Marker at the hand plus (-80, 10): one touch on each brow plucks its three hairs.
    s.down(icon(13)).move({275 + 80, 790 - 10}).move({482 + 80, 790 - 10}).up({562, 780});
}
inline void dark_parts(Script& s) {
    // Marker at the hand plus (-45, 80).
    s.down(icon(14)).move({270.187 + 45, 690.720 - 80}).move({472.854 + 45, 690.718 - 80});
    s.wait(0.85).move(kOffFace).up(kOffFace);
}
// The advance to the lotion already ran its put-back, which pauses input for 1 s.
inline void lotion(Script& s) { s.wait(0.2).tap(icon(15)).wait(6.8); }
// Every event queues growths of all ten drops; the overlapping growths bring the last drop to full
// a little over 5.5 s into the steaming.
inline void steam(Script& s) { s.down(icon(16)).rub({384, 600}, 360).up({384, 600}); }

/// What a player does with `tool` while it is due, up to the moment the next tool is due.
inline void spa_tool(Script& s, int tool) {
    switch (tool) {
        case 1:
            cream(s, 1, {381, 660});
            break;
        case 4:
            cream(s, 4, {379, 657});
            break;
        case 2:
            shower_on_mask(s, 2, {381, 660});
            break;
        case 5:
            shower_on_mask(s, 5, {379, 657});
            break;
        case 3:
        case 6:
        case 10:
        case 17:
            towel(s, tool);
            break;
        case 9:
            shower_over_drops(s, 9);
            break;
        case 7:
            s.down(icon(7)).move({276.177, 705.682}).up({276.177, 705.682}).wait(1.1);
            return;
        case 8:
            s.down(icon(8)).move({471.855, 697.695}).up({471.855, 697.695}).wait(3);
            return;
        case 11:
            remover(s, 11, {-110, 15});
            break;
        case 12:
            remover(s, 12, {-70, 5});
            break;
        case 13:
            tweezers(s);
            break;
        case 14:
            dark_parts(s);
            break;
        case 15:
            lotion(s);
            return;
        case 16:
            steam(s);
            s.wait(4);
            return;
        default:
            return;
    }
    advance(s);
}

}  // namespace play
