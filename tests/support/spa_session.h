// A player's session written as headless script text, and the spa treatment played that way: each
// tool dragged from the strip over what it treats. Shared by the spa scenarios and the playthrough
// benchmark (header only: the benchmark has no test framework).
//
//     play::Script s;
//     s.raw("frames 2");
//     for (int tool = 1; tool <= 17; ++tool) play::spa_tool(s, tool);
#pragma once

#include <cstdio>
#include <iterator>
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

/// Where tool `tool`'s icon shows while it is due (kSpaSteps, below).
inline P icon(int tool);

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
inline void tweezers(Script& s, int tool) {
    // Marker at the hand plus (-80, 10): one touch on each brow plucks its three hairs.
    s.down(icon(tool)).move({275 + 80, 790 - 10}).move({482 + 80, 790 - 10}).up({562, 780});
}
inline void dark_parts(Script& s, int tool) {
    // Marker at the hand plus (-45, 80).
    s.down(icon(tool)).move({270.187 + 45, 690.720 - 80}).move({472.854 + 45, 690.718 - 80});
    s.wait(0.85).move(kOffFace).up(kOffFace);
}
// The advance to the lotion already ran its put-back, which pauses input for 1 s.
inline void lotion(Script& s, int tool) { s.wait(0.2).tap(icon(tool)).wait(6.8); }
// Every event queues growths of all ten drops; the overlapping growths bring the last drop to full
// a little over 5.5 s into the steaming.
inline void steam(Script& s, int tool) { s.down(icon(tool)).rub({384, 600}, 360).up({384, 600}); }
/// A cucumber slice laid on its eye; its timer makes the next tool due after `settle` seconds.
inline void slice(Script& s, int tool, P eye, double settle) {
    s.down(icon(tool)).move(eye).up(eye).wait(settle);
}

// ---- The treatment, tool by tool, in its order ---------------------------------------------------

/// Where a tool's icon shows while the tool is due (its strip home plus the strip offset (0, 10), on
/// its page) and what a player does with it until the next tool is due.
struct SpaStep {
    double x, y;  // strip home, design units
    int page;
    void (*play)(Script& s, int tool);
};

inline void lotion_step(Script& s, int tool) { lotion(s, tool); }
inline void steam_step(Script& s, int tool) {
    steam(s, tool);
    s.wait(4);
}
inline void towel_step(Script& s, int tool) {
    towel(s, tool);
    advance(s);
}

// A row's place is the tool's number.
inline constexpr SpaStep kSpaSteps[] = {
    {140.377, 220.417, 0,
     [](Script& s, int t) {
         cream(s, t, {381, 660});
         advance(s);
     }},
    {414.949, 240.497, 0,
     [](Script& s, int t) {
         shower_on_mask(s, t, {381, 660});
         advance(s);
     }},
    {665.537, 195.520, 0, towel_step},
    {768 + 154, 187.549, 1,
     [](Script& s, int t) {
         cream(s, t, {379, 657});
         advance(s);
     }},
    {768 + 414, 240.549, 1,
     [](Script& s, int t) {
         shower_on_mask(s, t, {379, 657});
         advance(s);
     }},
    {768 + 665, 195.549, 1, towel_step},
    {1646, 230.417, 2,
     [](Script& s, int t) {
         slice(s, t, {276.177, 705.682}, 1.1);
     }},
    {1721, 230.417, 2,
     [](Script& s, int t) {
         slice(s, t, {471.855, 697.695}, 3);
     }},
    {1936, 240.549, 2,
     [](Script& s, int t) {
         shower_over_drops(s, t);
         advance(s);
     }},
    {2191, 185.549, 2, towel_step},
    {2458, 177.549, 3,
     [](Script& s, int t) {
         remover(s, t, {-110, 15});
         advance(s);
     }},
    {2718, 177.549, 3,
     [](Script& s, int t) {
         remover(s, t, {-70, 5});
         advance(s);
     }},
    {2969, 177.549, 3,
     [](Script& s, int t) {
         tweezers(s, t);
         advance(s);
     }},
    {3222, 220.417, 4,
     [](Script& s, int t) {
         dark_parts(s, t);
         advance(s);
     }},
    {3642, 250.417, 4, lotion_step},
    {4040, 258.417, 5, steam_step},
    {4505, 195.520, 5, towel_step},
};
inline constexpr int kSpaTools = static_cast<int>(std::size(kSpaSteps));

inline P icon(int tool) {
    const SpaStep& i = kSpaSteps[tool - 1];
    return {i.x - 768.0 * i.page, i.y + 10};
}

/// What a player does with `tool` while it is due, up to the moment the next tool is due.
inline void spa_tool(Script& s, int tool) {
    if (tool >= 1 && tool <= kSpaTools) kSpaSteps[tool - 1].play(s, tool);
}

}  // namespace play
