// spa_screen_playarea: the face, the tool strip and the seventeen tools. What the scene holds and
// what each tool does are the rows of spa/spa_tables.h; the routines here walk them, one routine per
// tool family and one for all put-backs.
#include "spa/spa_screen_playarea.h"

#include <cmath>
#include <iterator>
#include <string>

#include "bridge/AdmobHelper.h"
#include "engine/core/actions.h"
#include "engine/core/audio.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/menu.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "scaffold/kit.h"
#include "scaffold/settings_panels.h"
#include "spa/spa_tables.h"
#include "state/globals.h"

using namespace spa;

namespace {

// ---- Small helpers ---------------------------------------------------------------------------------

void play(const char* sound, bool loop = false) { eng::Audio::instance().play_effect(sound, loop); }
void stop_all_sounds() { eng::Audio::instance().stop_all_effects(); }

// A missing node counts as a miss, so callers can pass the result of mask_of or probe_of
// unchecked. The nodes compared in this scene are direct children of the screen, so their boxes
// share one coordinate space.
bool hits(const eng::Node* probe, const eng::Node* target) {
    return probe && target && probe->bounding_box().intersects(target->bounding_box());
}

/// At a point in window units (the hand's own coordinates), where kit::place takes a design point.
void put_at(eng::Node* node, eng::Vec2 p) {
    // Tools without a marker or an effect have nullptr in that slot, which is simply skipped.
    if (node) node->set_position(p);
}

const char* group_name(Slot slot) {
    switch (slot) {
        case Slot::hair:
            return "brow_hairs";
        case Slot::dot:
            return "pimple_dots";
        case Slot::pimple:
            return "pimples";
        case Slot::drop:
            return "water_drops";
        case Slot::hand:
            return "tool_hands";
        case Slot::marker:
            return "tool_markers";
        case Slot::effect:
            return "tool_effects";
        case Slot::field:
            break;
    }
    return "";
}

// An empty span tells build_children that the slot holds one sprite per row. Dots and pimples
// share one list, so dot i and pimple i start from the same face point.
std::span<const FacePoint> points_of(Slot slot) {
    switch (slot) {
        case Slot::hair:
            return kHairs;
        case Slot::dot:
        case Slot::pimple:
            return kPimplePoints;
        case Slot::drop:
            return kDropPoints;
        default:
            return {};
    }
}

}  // namespace

// ---- Creation --------------------------------------------------------------------------------------

bool spa_screen_playarea::init() {
    // The prologue comes first because it captures the window size and the two ratios that
    // building the children and the strip depend on.
    if (!prologue_layer()) return false;
    prologue_common();
    touch_resume_delay = 1.0f;
    // Tools count from 1. Screen::create zero-fills the object, and with 0 here pick_step and
    // drag_step would ignore every touch.
    tool_needto_use = 1;

    build_children();
    TOOL_PANEL(1);

    // Above the face, below the strip, the video button and every held tool.
    class Setting_Playarea* panel = Setting_Playarea::create();
    // The global is how end_treatment finds the panel later.
    Setting_Playarea = panel;
    add_child(panel, kPanelZ);

    register_touch_listener();
    build_video_button();
    start_view_scale_poll();
    return true;
}

// Turns each table row into nodes in one of three ways: a particle system for an effect, one
// sprite per face point for hairs, dots, pimples and drops, and a single sprite for the rest. All
// go through `finish`, so position, scale, start state and z order follow the same rules.
void spa_screen_playarea::build_children() {
    const eng::Vec2 ratio{design_ratio_x, design_ratio_y};
    // Returns a reference to the pointer itself, so an assignment fills the member. The field
    // pointer is read in the default case alone, which is why the face-point slots can pass
    // nullptr for it.
    auto sprite_slot = [this](Slot slot, SpriteField f, int i) -> eng::Sprite*& {
        switch (slot) {
            case Slot::hair:
                return brow_hairs[i];
            case Slot::dot:
                return pimple_dots[i];
            case Slot::pimple:
                return pimples[i];
            case Slot::drop:
                return water_drops[i];
            case Slot::hand:
                return tool_hands[i];
            case Slot::marker:
                return tool_markers[i];
            default:
                return this->*f;
        }
    };
    auto finish = [&](eng::Node* node, const ChildRow& row, const FacePoint& at) {
        // The shift is added after the conversion, so it is in window units and does not scale
        // with the design.
        node->set_position(design_point(at.x, at.y) + row.shift);
        node->set_scale(row.scale * ratio.x, row.scale * ratio.y);
        node->set_rotation(at.rotation);
        // The two start states differ later on: an invisible node needs set_visible(true), as the
        // cucumber slices get, while a transparent one appears as its opacity is raised.
        if (row.start == Start::invisible) node->set_visible(false);
        if (row.start == Start::transparent) node->set_opacity(0);
        add_child(node, row.z);
    };

    for (const ChildRow& row : kChildren) {
        const int tool = number_of(row.tool);
        if (row.slot == Slot::effect) {
            eng::ParticleSystem* fx = eng::make<eng::ParticleSystem>(row.file);
            fx->set_name(kit::indexed("tool_effects", tool));
            tool_effects[tool] = fx;
            finish(fx, row, {nullptr, row.x, row.y});
            continue;
        }
        const std::span<const FacePoint> points = points_of(row.slot);
        if (!points.empty()) {
            for (size_t k = 0; k < points.size(); ++k) {
                // The point list counts from 0, the sprite slots and their names from 1: points[0]
                // becomes sprite 1.
                const int i = static_cast<int>(k) + 1;
                const FacePoint& at = points[k];
                // An image named by the point wins over the row's, so one row can cover a group of
                // different pictures.
                eng::Sprite* s = eng::make<eng::Sprite>(std::string(at.image ? at.image : row.file));
                s->set_name(kit::indexed(group_name(row.slot), i));
                sprite_slot(row.slot, nullptr, i) = s;
                finish(s, row, at);
            }
            continue;
        }
        // A hand's picture comes from the tool's own row; the file of its child row is not used.
        const char* file = row.slot == Slot::hand ? tool_row(tool).hand : row.file;
        eng::Sprite* s = eng::make<eng::Sprite>(std::string(file));
        s->set_name(row.slot == Slot::field ? std::string(row.name)
                                            : kit::indexed(group_name(row.slot), tool));
        sprite_slot(row.slot, row.field, tool) = s;
        finish(s, row, {nullptr, row.x, row.y});
    }
    // Must follow the loop, which creates both sprites. targets_of hands this array out so the two
    // parts can be walked like the other groups.
    dark_parts_ = {left_dark_part, right_dark_part};
}

void spa_screen_playarea::TOOL_PANEL(float) {
    // The layer is fully transparent and serves as a moving parent: shifting it takes the plate
    // and all the icons along. The icons' positions are therefore relative to the strip, not to
    // the scene.
    tool_strip =
        eng::make<eng::LayerColor>(eng::Color4B{0, 0, 0, 0}, eng::Size{design_x(5), win_size.height / 300});
    tool_strip->set_name("tool_strip");
    tool_strip->set_position(kStripOffset);
    add_child(tool_strip, kStripZ);

    for (const StripRow& row : kStrip) {
        eng::Sprite* s = eng::make<eng::Sprite>(std::string(row.image));
        s->set_name(row.plate ? std::string("plate") : kit::indexed("tool_icons", number_of(row.tool)));
        s->set_scale(row.scale * design_ratio_x, row.scale * design_ratio_y);
        tool_strip->add_child(s, 0);
        if (row.plate) {
            plate = s;
            s->set_position(design_point(row.x, row.y));
        } else {
            // Stored before icon_home runs, since that looks the icon up in tool_icons.
            tool_icons[number_of(row.tool)] = s;
            icon_home(row.tool);
        }
    }
}

void spa_screen_playarea::build_video_button() {
    kit::add_video_button(this, {700.431f, 948.251f}, video_ad_button, video_ad_menu,
                          [this](eng::Node* sender) { VideoADS_clicked(sender); });
}

// ---- Shared moves ----------------------------------------------------------------------------------

void spa_screen_playarea::settouchenable_true(float) {
    eng::Director::instance().dispatcher().set_enabled(true);
}

// The first timer wins while one is pending: a 2 s pause asked for 0.5 s into a 1 s pause still
// ends with the first. Use restart_pause where the full time must count from now.
void spa_screen_playarea::pause_input(float seconds) {
    eng::Director::instance().dispatcher().set_enabled(false);
    schedule_once(&S::settouchenable_true, seconds);  // a pending one is left as it is
}

void spa_screen_playarea::restart_pause(float seconds) {
    unschedule(&S::settouchenable_true);
    pause_input(seconds);
}

// Moves the strip and nothing else, in 1.5 s with the delay; the page count and the arrow buttons
// belong to page_step.
void spa_screen_playarea::page_forward() {
    tool_strip->run_action(
        eng::sequence(eng::delay(0.5f), eng::ease_back_in_out(eng::move_by(1, {-kPageShift, 0}))));
}

void spa_screen_playarea::page_back() {
    tool_strip->run_action(eng::ease_back_in_out(eng::move_by(1, {kPageShift, 0})));
}

void spa_screen_playarea::pulse_icon(int tool) {
    // Callers ask for the tool after the current one, so after the last tool the number is kTools
    // + 1 and must be ignored.
    if (tool >= 1 && tool <= kTools) tool_icons[tool]->run_action(kit::pulse_forever(0.5f, 0.9f, 1.0f));
}

void spa_screen_playarea::pulse_icon(SpaToolId tool) { pulse_icon(number_of(tool)); }

void spa_screen_playarea::park(eng::Node* node) const {
    // Changes the height alone; the hand, marker or effect keeps the x where it was let go.
    if (node) node->set_position(node->position().x, design_y(kParkY));
}

// The point is used as it is, without design scaling. For an icon it is relative to the strip, for
// a hand to the scene.
void spa_screen_playarea::to_hide_point(eng::Node* node) const { put_at(node, kHidePoint); }

void spa_screen_playarea::icon_home(int tool) {
    if (tool >= 1 && tool <= kTools) icon_home(tool_row(tool).id);
}

void spa_screen_playarea::icon_home(SpaToolId tool) {
    for (const StripRow& row : kStrip) {
        if (row.plate || row.tool != tool) continue;
        // Past the first page, row.x is added unscaled to design_x(768): a row.x of 100 lies 100
        // window units beyond that edge, whereas on the first page it would lie at design_x(100).
        const float x = row.after_first_page ? design_x(768) + row.x : design_x(row.x);
        tool_icons[number_of(tool)]->set_position(x, design_y(row.y));
    }
}

// Returns nullptr for targets that are groups or none. step_done uses the result unchecked, so a
// row with mask_full or mask_clear must name one of these four.
eng::Sprite* spa_screen_playarea::mask_of(SpaTarget target) const {
    switch (target) {
        case SpaTarget::cream_mask:
            return cream_mask;
        case SpaTarget::cream2_mask:
            return cream2_mask;
        case SpaTarget::left_cucumber:
            return left_cucumber_on_eye;
        case SpaTarget::right_cucumber:
            return right_cucumber_on_eye;
        default:
            return nullptr;
    }
}

// The spans look into the members and copy nothing. An empty one would make all_removed true at
// once, so that test needs one of these four groups as its target.
std::span<eng::Sprite* const> spa_screen_playarea::targets_of(SpaTarget target) const {
    switch (target) {
        case SpaTarget::pimples:
            return pimples.all();
        case SpaTarget::pimple_dots:
            return pimple_dots.all();
        case SpaTarget::brow_hairs:
            return brow_hairs.all();
        case SpaTarget::dark_parts:
            return dark_parts_;
        default:
            return {};
    }
}

namespace {

// Growths and dryings that overlap (every drag event over a drop starts one more) approach their
// target geometrically and, in float arithmetic, stall a few units in the last place short of it:
// under continuous steaming no drop would ever read exactly 1. A scale this close to the target is
// taken as the target, which no eye can tell apart.
constexpr float kScaleTolerance = 1e-5f;

// For a target of 1, 0.999995 counts as reached and 0.9999 does not.
bool at_scale(const eng::Node* node, float scale) {
    return std::fabs(node->scale() - scale) <= kScaleTolerance;
}

}  // namespace

bool spa_screen_playarea::drops_at(float scale) const {
    for (const eng::Sprite* drop : water_drops.all())
        if (!at_scale(drop, scale)) return false;
    return true;
}

// Judges a step by the state of the face alone, not by where the tool is, so the drag routines and
// the put-back can share it. Steps ended by a timer can use `never`.
bool spa_screen_playarea::step_done(SpaTest test, SpaTarget target) const {
    switch (test) {
        case SpaTest::never:
            return false;
        case SpaTest::mask_full:
            return mask_of(target)->opacity() == kOpaque;
        case SpaTest::mask_clear:
            return mask_of(target)->opacity() == 0;
        case SpaTest::drops_full:
            return drops_at(1);
        case SpaTest::drops_dry:
            return drops_at(0);
        case SpaTest::all_removed:
            for (const eng::Sprite* s : targets_of(target))
                if (!at_scale(s, 0)) return false;
            return true;
    }
    return false;
}

// A tool's marker takes the place of its hand in the hit tests; the whole hand image counts just
// for tools without a marker.
eng::Node* spa_screen_playarea::probe_of(const SpaTool& tool) const {
    const int n = number_of(tool.id);
    if (eng::Sprite* m = tool_markers[n]) return m;
    return tool_hands[n];
}

// ---- Touch began: paging, then the pick ------------------------------------------------------------

bool spa_screen_playarea::touch_began(eng::Touch& touch) {
    // Both steps get the same point, and paging comes first. Claiming the touch with true is what
    // brings the move and end events to this screen.
    const eng::Vec2 p = touch_location(touch);
    page_step(p);
    pick_step(p);
    return true;
}

// Both arrows are tested on each touch, and the first block moves the back button before the
// second test. kBackShown must therefore not lie under the next button, or one tap would page
// forward and back.
void spa_screen_playarea::page_step(eng::Vec2 p) {
    if (kit::hit(bottom_next_button, p)) {
        play("click.mp3");
        ++panel_page;
        kit::place(bottom_back_button, kBackShown.x, kBackShown.y);
        page_forward();
        pause_input(kPageForwardPause);
        if (panel_page == kLastPage) {
            kit::place(bottom_next_button, kNextGone.x, kNextGone.y);
            kit::place(bottom_back_button, kBackShown.x, kBackShown.y);
        }
        // Icons pulse when both the page just reached and the due tool match the row, so paging
        // ahead or back does not draw the eye to a tool whose turn it is not.
        for (const PagePulse& row : kPagePulses) {
            if (row.page != panel_page || number_of(row.due) != tool_needto_use) continue;
            for (int i = 0; i < row.icon_count; ++i) pulse_icon(row.icons[static_cast<size_t>(i)]);
            if (row.advert) AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN();
        }
    }
    if (kit::hit(bottom_back_button, p)) {
        play("click.mp3");
        --panel_page;
        kit::place(bottom_next_button, kNextShown.x, kNextShown.y);
        page_back();
        pause_input(kPageBackPause);
        if (panel_page == 0) {
            kit::place(bottom_back_button, kBackAtStart.x, kBackAtStart.y);
            kit::place(bottom_next_button, kNextShown.x, kNextShown.y);
        }
    }
}

// The due tool is the one that can be picked; touches on other icons do nothing. Once the last
// tool is done the number is kTools + 1 and every pick is refused.
void spa_screen_playarea::pick_step(eng::Vec2 p) {
    const int n = tool_needto_use;
    if (n < 1 || n > kTools) return;
    eng::Sprite* icon = tool_icons[n];
    // The icon is a child of the strip, so the touch is converted to the strip's space, which also
    // accounts for the page it is on.
    if (!kit::hit(icon, tool_strip->to_node_space(p))) return;

    const SpaTool& tool = tool_row(n);
    // Stops the icon's endless pulse and arms the loop sound: start_loop plays when sound_flag is
    // 1.
    if (tool.restarts_at_pick) {
        icon->stop_all_actions();
        sound_flag = 1;
    }
    tool_using = n;
    play("click.mp3");
    // The icon's strip position taken as a scene point: off-screen on every page but the first
    // until the first drag event.
    eng::Sprite* hand = tool_hands[n];
    hand->set_position(icon->position());
    if (tool.pick_effect.on) put_at(tool_effects[n], hand->position() + tool.pick_effect.offset);
    if (tool.pick_marker.on) put_at(tool_markers[n], hand->position() + tool.pick_marker.offset);
    // Comes after the hand, effect and marker are placed, because the hand takes its position from
    // the icon.
    to_hide_point(icon);
    // Such a timer runs from the pick, whether or not the tool is ever dragged.
    if (tool.pick_timer.method) schedule_once(tool.pick_timer.method, tool.pick_timer.delay);
}

// ---- Touch moved: the drag step of the held tool ---------------------------------------------------

void spa_screen_playarea::touch_moved(eng::Touch& touch) { drag_step(touch_location(touch)); }

void spa_screen_playarea::drag_step(eng::Vec2 p) {
    const int n = tool_needto_use;
    // The tool must be both due and picked. Clearing tool_using is thus enough to stop a drag in
    // mid-touch, even while the tool is still due.
    if (n < 1 || n > kTools || tool_using != n) return;
    const SpaTool& tool = tool_row(n);
    eng::Sprite* hand = tool_hands[n];
    hand->set_position(p);
    if (tool.effect.on) put_at(tool_effects[n], p + tool.effect.offset);
    if (tool.marker.on) put_at(tool_markers[n], p + tool.marker.offset);

    // The family's routine returns true when the step is finished during the drag. complete_step
    // then clears tool_using, so the drag events still to come in this touch cannot finish it
    // twice.
    if ((this->*family_of(tool).drag)(tool)) complete_step(tool);
}

namespace {

/// Starts the family's loop sound at the first drag event that counts.
void start_loop(int& sound_flag, const FamilyRow& family) {
    // 1 means armed and 2 means started, so the many events of one drag start the loop once. A
    // pick or a put-back whose row asks for it sets the flag back to 1.
    if (sound_flag != 1 || !family.loop_sound) return;
    sound_flag = 2;
    if (family.stop_before_loop) stop_all_sounds();
    play(family.loop_sound, true);
}

}  // namespace

bool spa_screen_playarea::drag_cream(const SpaTool& tool) {
    eng::Sprite* mask = mask_of(tool.target);
    // Tested before start_loop, so cream is silent until it touches its mask, unlike the shower
    // and the towel, which sound from the first drag event.
    if (!hits(probe_of(tool), mask)) return false;
    start_loop(sound_flag, family_of(tool));
    if (mask->opacity() != kOpaque) {
        eng::log("intersects....");
        // Computed as int because opacity is a byte: 250 plus a step of 10 would be 260 and wrap
        // to 4. The clamp stops it at kOpaque.
        const int opacity = mask->opacity() + kCreamStep;
        mask->set_opacity(static_cast<uint8_t>(opacity > kOpaque ? kOpaque : opacity));
        // Close to the end the mask jumps to full, so that the exact test on the last line can
        // succeed.
        if (opacity > kCreamFullAbove) {
            eng::log("opacity increase....");
            mask->set_opacity(kOpaque);
            stop_all_sounds();
        }
    }
    return mask->opacity() == kOpaque;
}

// Does two things at once: grows the drops it passes over and washes the mask off. A row without a
// mask is finished by the drops alone.
bool spa_screen_playarea::drag_shower(const SpaTool& tool) {
    start_loop(sound_flag, family_of(tool));
    const eng::Node* probe = probe_of(tool);
    for (eng::Sprite* drop : water_drops.all())
        if (hits(probe, drop)) drop->run_action(eng::scale_to(kGrowSeconds, design_scale()));

    eng::Sprite* mask = mask_of(tool.target);
    if (mask && hits(probe, mask) && mask->opacity() != 0) {
        eng::log("intersects....");
        const int opacity = mask->opacity() - kCreamStep;
        mask->set_opacity(static_cast<uint8_t>(opacity < 0 ? 0 : opacity));
        if (opacity <= kShowerClearAtMost) {
            eng::log("opacity decres....");
            mask->set_opacity(0);
            // Sets all the drops to full size at once, even those not passed over. With the mask
            // at 0 as well, the return below is true in this same event.
            for (eng::Sprite* drop : water_drops.all()) drop->set_scale(1.0f);
            dirt_mask->set_visible(false);
            stop_all_sounds();
        }
    }
    return drops_at(1) && (!mask || mask->opacity() == 0);
}

bool spa_screen_playarea::drag_towel(const SpaTool& tool) {
    start_loop(sound_flag, family_of(tool));
    const eng::Node* probe = probe_of(tool);
    for (eng::Sprite* drop : water_drops.all())
        if (hits(probe, drop)) drop->run_action(eng::scale_to(kDrySeconds, 0));
    // The drops shrink through actions that run over time, so the last one may read 0 at a later
    // drag event or at the touch end rather than in the event that hit it.
    return drops_at(0);
}

// The first contact lands the slice: the dragged hand disappears and the slice lying on the eye,
// invisible until now, is shown in its place.
bool spa_screen_playarea::drag_cucumber(const SpaTool& tool) {
    eng::Sprite* slice = mask_of(tool.target);
    if (!hits(probe_of(tool), slice)) return false;
    to_hide_point(tool_hands[number_of(tool.id)]);
    slice->set_visible(true);
    // The tool stays due until its timer fires, so this is what keeps further drag events from
    // moving the hand back or landing the slice again.
    tool_using = kNoTool;
    // A restart rather than a plain pause, so input stays off for the full touch_resume_delay
    // counted from the landing.
    restart_pause(touch_resume_delay);
    schedule_once(tool.land_timer.method, tool.land_timer.delay);
    return false;  // the slice's timer ends the step
}

bool spa_screen_playarea::drag_remover(const SpaTool& tool) {
    const eng::Node* probe = probe_of(tool);
    // Only the first target under the marker; a removed one still under it stops the search.
    for (eng::Sprite* target : targets_of(tool.target)) {
        if (!hits(probe, target)) continue;
        stop_all_sounds();
        target->run_action(eng::scale_to(kRemoveSeconds, 0));
        break;
    }
    // The shrink runs as an action, so the target hit in this event usually counts as removed in a
    // later one.
    return step_done(SpaTest::all_removed, tool.target);
}

bool spa_screen_playarea::drag_tweezers(const SpaTool& tool) {
    const eng::Node* probe = probe_of(tool);
    for (eng::Sprite* hair : targets_of(tool.target)) {
        if (!hits(probe, hair)) continue;
        stop_all_sounds();
        // Set directly, without an action, so the last hair counts as removed in this very event.
        // There is no break either: one event can pluck several hairs.
        hair->set_scale(0);
        // Every event on a hair, plucked or not, leaves another burst in the scene.
        eng::ParticleSystem* fx = eng::make<eng::ParticleSystem>("eyebrow.plist");
        fx->set_name("eyebrow_particle");
        fx->set_position(probe->position());
        fx->set_scale(design_ratio_x, design_ratio_y);
        add_child(fx, 0);
    }
    return step_done(SpaTest::all_removed, tool.target);
}

bool spa_screen_playarea::drag_dark_part_remover(const SpaTool& tool) {
    const eng::Node* probe = probe_of(tool);
    for (eng::Sprite* part : targets_of(tool.target)) {
        if (!hits(probe, part)) continue;
        // The fade alone would leave the scale as it was, and all_removed reads the scale. The
        // zero-length scale step after it is what marks the part as removed, once the fade has
        // ended.
        part->run_action(eng::sequence(eng::fade_out(kDarkFadeSeconds), eng::scale_to(0, 0)));
        break;
    }
    return step_done(SpaTest::all_removed, tool.target);
}

bool spa_screen_playarea::drag_lotion(const SpaTool&) { return false; }  // finel_change_var ends it

bool spa_screen_playarea::drag_steamer(const SpaTool& tool) {
    start_loop(sound_flag, family_of(tool));
    // No hit test: every event queues a growth of every drop, wherever the steamer is.
    for (int i = 1; i <= water_drops.kCount; ++i)
        water_drops[i]->run_action(
            eng::sequence(eng::delay(kSteamDelays[i - 1]), eng::scale_to(kGrowSeconds, design_scale())));
    return drops_at(1);
}

// Ends a step during the drag, as the tool's row and its family's row say. The order matters for
// sound: the loop is stopped before the closing sound starts, or that would be cut off too.
void spa_screen_playarea::complete_step(const SpaTool& tool) {
    const FamilyRow& family = family_of(tool);
    const int n = number_of(tool.id);
    if (family.done_log) eng::log("%s", family.done_log);
    // A row that advances here makes the touch end put back tool n + 1 instead of n, so its
    // done_returns must already send tool n home. A row that does not advance is still due and can
    // be tested again by put_back.
    if (tool.advances) tool_needto_use = n + 1;
    return_tool(n, tool.done_returns);
    tool_using = kNoTool;
    if (family.stop_before_done) stop_all_sounds();
    if (family.done_sound) play(family.done_sound);
    if (tool.pulses_next) pulse_icon(n + 1);
    if (tool.page_forward) page_forward();
    if (tool.particle) complition_particle();
    // The plain pause leaves an earlier timer in force; the restart replaces it and counts the
    // full delay from now.
    if (tool.pause == Pause::pause) pause_input(touch_resume_delay);
    if (tool.pause == Pause::restart) restart_pause(touch_resume_delay);
    if (tool.ends_treatment) end_treatment();
}

// ---- Touch ended: the put-back of the due tool -----------------------------------------------------

void spa_screen_playarea::touch_ended(eng::Touch& touch) {
    // A block that advances the due tool lets the next block run within the same touch end.
    for (int n = 1; n <= kTools; ++n)
        if (tool_needto_use == n) put_back(n);
    eng::log("TOOL USING =%d", tool_using);
    eng::log("tool_needto_use =%d", tool_needto_use);
    log_touch_end(touch);
}

// Each bit of `how` is one independent move, used by both complete_step and put_back. The order is
// part of the result: a marker set on the hand lands where the hand has just been parked.
void spa_screen_playarea::return_tool(int n, unsigned how) {
    eng::Sprite* hand = tool_hands[n];
    if (how & ret::say_ohwow) play("ohwow.mp3");
    if (how & ret::park_hand) park(hand);
    if (how & ret::marker_on_hand) put_at(tool_markers[n], hand->position());
    if (how & ret::park_marker) park(tool_markers[n]);
    if (how & ret::park_effect) park(tool_effects[n]);
    if (how & ret::hand_to_hide_point) to_hide_point(hand);
    if (how & ret::icon_home) icon_home(n);
    if (how & ret::pause_resume_delay) pause_input(touch_resume_delay);
}

// Runs at the touch end for the due tool, finished or not, and even if it was never picked. The
// tool goes home first; then the row's test on the face decides whether the next one becomes due.
void spa_screen_playarea::put_back(int n) {
    const PutBack& b = tool_row(n).put_back;
    if (b.stops_sounds) stop_all_sounds();
    if (b.resets_sound_flag) sound_flag = 1;

    return_tool(n, b.returns);

    if (step_done(b.test, b.target)) {
        tool_needto_use = n + 1;
        // Stopped before the closing sound is played, so that sound is not cut off.
        if (b.stop_on_advance) stop_all_sounds();
        if (b.advance_sound) play(b.advance_sound);
        if (b.pause_on_advance) pause_input(kAdvancePause);
    }
    // A row that keeps tool_using lets the next touch go on dragging the tool without a new pick.
    if (!b.keeps_tool_using) tool_using = kNoTool;
}

// ---- Completions -----------------------------------------------------------------------------------

void spa_screen_playarea::complition_particle() {
    play("Particle_sound.mp3");
    eng::ParticleSystem* fx = eng::make<eng::ParticleSystem>("attrection_star.plist");
    fx->set_name("complition_particle");
    fx->set_position(design_point(384, 600));
    fx->set_scale(design_ratio_x, design_ratio_y);
    add_child(fx, 0);
}

// The three timer methods end the steps that have no completion test of their own; each makes the
// row after its tool's the due one.

void spa_screen_playarea::cucumber_method(float) {
    // The next number is derived from the tool's id, so it follows the numbering of the tools
    // instead of a fixed value.
    const int left = number_of(SpaToolId::left_slice);
    tool_needto_use = left + 1;
    to_hide_point(tool_icons[left]);  // the left slice is gone from the plate
    pulse_icon(left + 1);
}

// Ends the cucumber steps. The slices on the eyes and both hands are hidden through visibility,
// not moved, so their positions stay as they were.
void spa_screen_playarea::cucumber_method2(float) {
    const int left = number_of(SpaToolId::left_slice);
    const int right = number_of(SpaToolId::right_slice);
    tool_needto_use = right + 1;
    play("cool.mp3");
    // Both slices leave the eyes together.
    for (eng::Node* gone :
         {static_cast<eng::Node*>(tool_hands[right]), static_cast<eng::Node*>(right_cucumber_on_eye),
          static_cast<eng::Node*>(tool_hands[left]), static_cast<eng::Node*>(left_cucumber_on_eye)})
        gone->set_visible(false);
    to_hide_point(tool_icons[right]);
    complition_particle();
    pause_input(kCucumberPause);
}

void spa_screen_playarea::finel_change_var(float) {
    const int lotion = number_of(SpaToolId::face_lotion);
    // The lotion's drag never reports completion, so complete_step does not run for it. This timer
    // sends the icon, hand and effect home itself, even if the finger is still down.
    icon_home(lotion);
    park(tool_hands[lotion]);
    park(tool_effects[lotion]);
    pulse_icon(lotion + 1);
    complition_particle();
    tool_needto_use = lotion + 1;  // tool_using stays the lotion's: nothing drags until the next pick
    page_forward();
    pause_input(kFinishedLotionPause);
}

// Goes through the panel's normal handler, with its tap sound and one-second guard. Since it is a
// toggle, a folded panel fans out. Nothing happens when the global has been reset to nullptr.
void spa_screen_playarea::end_treatment() {
    // Exactly a tap on the panel's toggle: an open panel folds.
    if (class Setting_Playarea* panel = Setting_Playarea) panel->panel_clicked(panel->toggle_item);
}

void spa_screen_playarea::VideoADS_clicked(eng::Node*) { kit::show_rewarded_video(*this); }
