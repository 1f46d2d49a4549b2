// The event dispatcher: who is asked first, who gets a claimed touch, what the on/off switch drops,
// and how menus fire their buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/menu.h"
#include "tests/engine/stage.h"

namespace {

using eng::Layer;
using eng::Node;
using eng::Touch;
using eng::Vec2;
using stage::Stage;

/// What the listeners saw, as "name:phase" entries in order.
using Journal = std::vector<std::string>;

/// A touch listener that writes to `journal` and claims when told to.
void listen(Node* n, Journal& journal, bool claims, bool swallows) {
    eng::TouchHandlers h;
    h.swallow = swallows;
    // The node is captured as a plain pointer because it owns these handlers; a counted pointer
    // would make it keep itself alive. The journal is captured by reference and must exist while
    // events are delivered.
    h.began = [n, &journal, claims](Touch&) {
        journal.push_back(std::string(n->name()) + ":began");
        return claims;
    };
    h.moved = [n, &journal](Touch&) { journal.push_back(std::string(n->name()) + ":moved"); };
    h.ended = [n, &journal](Touch&) { journal.push_back(std::string(n->name()) + ":ended"); };
    // Unlike the other three, this handler gets no touch, so it can only tell that a claim was
    // dropped.
    h.cancelled = [n, &journal] { journal.push_back(std::string(n->name()) + ":cancelled"); };
    n->set_touch_handlers(std::move(h));
}

Layer* add_layer(Node* parent, const char* name, int z = 0) {
    Layer* l = eng::make<Layer>();
    l->set_name(name);
    parent->add_child(l, z);
    return l;
}

class KeyLayer : public Layer {
public:
    // Must be set before the first key arrives, because on_key_released uses it without a check.
    Journal* journal = nullptr;
    void on_key_released(int code) override {
        journal->push_back(std::string(name()) + ":key" + std::to_string(code));
    }
};

// ---- Priority ----------------------------------------------------------------------------------

struct OrderCase {
    const char* what;
    // A plain function pointer, so the builders can capture nothing and get the scene and the
    // journal as arguments.
    void (*build)(Node* scene, Journal& j);
    Journal asked;
};

// What is drawn last lies on top and is asked first. A child with negative z is drawn before its
// parent and is therefore asked after it.
const OrderCase kOrderCases[] = {
    {"the later of two equal layers first",
     [](Node* s, Journal& j) {
         listen(add_layer(s, "a"), j, false, false);
         listen(add_layer(s, "b"), j, false, false);
     },
     {"b:began", "a:began"}},
    {"higher z before arrival",
     [](Node* s, Journal& j) {
         // The higher layer is added first on purpose: by arrival alone "low", the later one,
         // would be asked first.
         listen(add_layer(s, "top", 5), j, false, false);
         listen(add_layer(s, "low", 1), j, false, false);
     },
     {"top:began", "low:began"}},
    {"a child before its parent, a negative-z child after it",
     [](Node* s, Journal& j) {
         Layer* parent = add_layer(s, "parent");
         listen(parent, j, false, false);
         listen(add_layer(parent, "child"), j, false, false);
         listen(add_layer(parent, "under", -1), j, false, false);
     },
     {"child:began", "parent:began", "under:began"}},
    {"two layers, a child menu and the parent layer",
     [](Node* s, Journal& j) {
         Layer* back = add_layer(s, "back");
         listen(back, j, false, false);
         Layer* front = add_layer(s, "front");
         listen(front, j, false, false);
         // The whole front subtree comes before "back", so the order is that of the tree walk and
         // not of depth alone.
         listen(add_layer(front, "menu"), j, false, false);
     },
     {"menu:began", "front:began", "back:began"}},
    {"a node scaled to zero and its subtree are never asked",
     [](Node* s, Journal& j) {
         Layer* flat = add_layer(s, "flat");
         // One axis at zero is enough to leave the node without area, and its child goes with it
         // although its own scale is untouched.
         flat->set_scale(1, 0);
         listen(flat, j, false, false);
         listen(add_layer(flat, "inside"), j, false, false);
         listen(add_layer(s, "other"), j, false, false);
     },
     {"other:began"}},
    {"an invisible listener is still asked",
     [](Node* s, Journal& j) {
         Layer* hidden = add_layer(s, "hidden");
         // The dispatcher does not look at visibility; a listener that should ignore touches while
         // hidden has to check it itself, as menus do.
         hidden->set_visible(false);
         listen(hidden, j, false, false);
     },
     {"hidden:began"}},
};

TEST(Dispatch, AsksListenersInReverseDrawingOrder) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        Journal j;
        c.build(stage.scene(), j);
        // None of the listeners claims the touch, so it is offered to every one in turn and the
        // journal shows the full order.
        stage.down({10, 10});
        EXPECT_EQ(j, c.asked);
    }
}

TEST(Dispatch, NodesOutsideTheRunningSceneAreNotAsked) {
    Stage stage;
    Journal j;
    Layer* gone = add_layer(stage.scene(), "gone");
    // Keeps the layer alive after it leaves its parent, so that it is a living listener that goes
    // unasked; matched by the release at the end.
    gone->retain();
    listen(gone, j, true, false);
    gone->remove_from_parent();
    Layer* detached = eng::make<Layer>();
    // Would claim if asked, so a wrong delivery would show up as more than one entry.
    listen(detached, j, true, false);
    stage.tap({10, 10});
    EXPECT_TRUE(j.empty());
    gone->release();
}

// ---- Claims and swallowing ---------------------------------------------------------------------

struct ClaimCase {
    const char* what;
    bool top_claims, top_swallows;
    Journal seen;
};

// "top" is added second and so is asked first. Swallowing takes effect only together with a claim,
// and each claiming listener gets the later phases in the order in which the claims were made.
const ClaimCase kClaimCases[] = {
    {"a swallowing claim hides the touch from the rest", true, true, {"top:began", "top:moved", "top:ended"}},
    {"a claim without swallowing lets the next listener claim too",
     true,
     false,
     {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
    {"swallowing without claiming hides nothing",
     false,
     true,
     {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
};

TEST(Dispatch, ClaimsAndSwallowing) {
    for (const ClaimCase& c : kClaimCases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        Journal j;
        listen(add_layer(stage.scene(), "bottom"), j, true, false);
        listen(add_layer(stage.scene(), "top"), j, c.top_claims, c.top_swallows);
        stage.down({10, 10});
        stage.move({20, 20});
        stage.up({20, 20});
        EXPECT_EQ(j, c.seen);
    }
}

TEST(Dispatch, TouchCarriesWorldLocations) {
    Stage stage(eng::Size{1536, 2048});  // show-all at scale 2
    Layer* l = add_layer(stage.scene(), "l");
    // Holds copies, because each entry is compared after later events have moved the touch on.
    std::vector<Touch> seen;
    eng::TouchHandlers h;
    h.began = [&](Touch& t) {
        seen.push_back(t);
        return true;
    };
    h.moved = [&](Touch& t) { seen.push_back(t); };
    h.ended = [&](Touch& t) { seen.push_back(t); };
    l->set_touch_handlers(std::move(h));
    stage.down({100, 200});
    stage.move({110, 230});
    stage.up({120, 260});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].location, Vec2(100, 200));
    // World y 200 is 400 view units up at scale 2, and view y is measured from the top, so it is
    // 2048 - 400.
    EXPECT_EQ(seen[0].view_location, Vec2(200, 2048 - 400));
    EXPECT_EQ(seen[1].previous_location, Vec2(100, 200));
    EXPECT_EQ(seen[1].location, Vec2(110, 230));
    EXPECT_EQ(seen[2].location, Vec2(120, 260));
    // The start stays at the first point through all phases, while the previous location follows
    // the last event.
    EXPECT_EQ(seen[2].start_location, Vec2(100, 200));
}

TEST(Dispatch, TwoTouchesAreTrackedApart) {
    Stage stage;
    Journal j;
    listen(add_layer(stage.scene(), "l"), j, true, true);
    stage.down({10, 10}, 0);
    stage.down({50, 50}, 1);
    // Ends id 0 only; the claim on id 1 must stay, or the move and the end that follow would go
    // unheard.
    stage.up({10, 10}, 0);
    stage.move({60, 60}, 1);
    stage.up({60, 60}, 1);
    stage.up({60, 60}, 1);  // already ended: nobody hears it
    EXPECT_EQ(j, (Journal{"l:began", "l:began", "l:ended", "l:moved", "l:ended"}));
}

TEST(Dispatch, ListenerRemovingNodesDuringACallbackIsSafe) {
    Stage stage;
    Journal j;
    Layer* victim = add_layer(stage.scene(), "victim");
    // Added before the killer and so asked after it; it would claim, but it has left the scene by
    // the time its turn comes.
    listen(victim, j, true, false);
    Layer* killer = add_layer(stage.scene(), "killer");
    eng::TouchHandlers h;
    h.began = [&, killer, victim](Touch&) {
        j.push_back("killer:began");
        victim->remove_from_parent();
        // The layer takes itself out while its own handler is running, so the dispatcher may not
        // depend on the tree's hold on it.
        killer->remove_from_parent();
        return true;
    };
    killer->set_touch_handlers(std::move(h));
    stage.tap({10, 10});
    EXPECT_EQ(j, (Journal{"killer:began"}));
    EXPECT_TRUE(stage.scene()->children().empty());
}

// ---- The on/off switch -------------------------------------------------------------------------

TEST(Dispatch, NothingReachesAnythingWhileOff) {
    Stage stage;
    Journal j;
    listen(add_layer(stage.scene(), "l"), j, true, true);
    auto* keys = eng::make<KeyLayer>();
    keys->set_name("k");
    keys->journal = &j;
    keys->set_keyboard_enabled(true);
    stage.scene()->add_child(keys);
    // The dispatcher belongs to the director, so the switch works on all listeners at once and not
    // on a single layer.
    eng::EventDispatcher& d = Stage::director().dispatcher();

    d.set_enabled(false);
    stage.tap({10, 10});
    stage.key(eng::kKeyBack);
    EXPECT_TRUE(j.empty());

    d.set_enabled(true);
    stage.down({10, 10});
    // Switching off does not drop the existing claim; it only keeps events from being delivered.
    d.set_enabled(false);
    stage.up({10, 10});  // began while on, ends while off: no end event
    d.set_enabled(true);
    stage.move({10, 10});  // the old claim still hears moves until its id begins again
    stage.down({30, 30});  // same id: the lost touch is let go, then this one is offered
    stage.up({30, 30});
    // Two begins but one end: the cancel takes the place of the end that was lost while off, so a
    // listener that resets its state on either one stays in step.
    EXPECT_EQ(j, (Journal{"l:began", "l:moved", "l:cancelled", "l:began", "l:ended"}));
}

TEST(Dispatch, SwitchingIsTraced) {
    std::FILE* out = std::tmpfile();
    // Set before the stage is made, so the file also holds lines from its start; the checks below
    // search the text and do not compare all of it.
    eng::Trace::set_output(out);
    Stage stage;
    Stage::director().dispatcher().set_enabled(false);
    // Off a second time without a change: the trace records the call itself, so two equal lines
    // are expected.
    Stage::director().dispatcher().set_enabled(false);
    Stage::director().dispatcher().set_enabled(true);
    eng::Trace::set_output(nullptr);
    std::rewind(out);
    std::string text;
    // Kept as an int so that EOF stays distinct from every character value.
    for (int ch; (ch = std::fgetc(out)) != EOF;) text.push_back(char(ch));
    std::fclose(out);
    // Both lines are searched for as one string, which also shows that nothing is written between
    // them.
    EXPECT_NE(text.find("\"type\":\"input\",\"enabled\":false}\n{\"frame\":1,\"t\":0,\"type\":\"input\","
                        "\"enabled\":false}\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"type\":\"input\",\"enabled\":true}"), std::string::npos) << text;
}

// ---- Keys --------------------------------------------------------------------------------------

TEST(Dispatch, KeyReleasesReachKeyLayersInPriorityOrder) {
    Stage stage;
    Journal j;
    auto add_key_layer = [&](Node* parent, const char* name, bool on) {
        auto* k = eng::make<KeyLayer>();
        k->set_name(name);
        k->journal = &j;
        k->set_keyboard_enabled(on);
        parent->add_child(k);
        return k;
    };
    KeyLayer* screen = add_key_layer(stage.scene(), "screen", true);
    add_key_layer(screen, "popup", true);
    // Added last and so on top; it would be asked first if its keyboard switch were on.
    add_key_layer(stage.scene(), "deaf", false);
    stage.key(eng::kKeyBack);
    // One release reaches both layers, the child first: unlike touches, keys are not claimed by
    // the first listener.
    EXPECT_EQ(j, (Journal{"popup:key6", "screen:key6"}));
}

// ---- Menus -------------------------------------------------------------------------------------

/// A menu at (200, 300) holding one 0-sized-image-free button: the button is given a content size
/// directly so the test needs no image files.
struct MenuRig {
    eng::Menu* menu = nullptr;
    eng::MenuItemImage* item = nullptr;
    int fired = 0;

    explicit MenuRig(Node* parent) {
        // The callback holds the address of this rig, so the rig must not be copied or moved, and
        // must exist as long as the menu can fire.
        item = eng::make<eng::MenuItemImage>(std::string(), std::string(), [this](Node*) { ++fired; });
        item->set_content_size({100, 50});  // a 100 x 50 button centred on the menu's origin
        menu = eng::make<eng::Menu>(item);
        // The button then covers x 150 to 250 and y 275 to 325, the numbers the cases below rely
        // on.
        menu->set_position(200, 300);
        parent->add_child(menu);
    }
};

struct MenuCase {
    const char* what;
    std::vector<Vec2> path;  ///< down at the first point, moves, up at the last
    int fired;
};

// (150, 275) and (250, 325) are opposite corners of the button, so its borders belong to it. A
// touch must begin on the button and end on it; where it goes in between does not matter.
const MenuCase kMenuCases[] = {
    {"released on the button", {{200, 300}, {210, 310}}, 1},
    {"edges count", {{150, 275}, {250, 325}}, 1},
    {"released outside", {{200, 300}, {400, 300}}, 0},
    {"out and back in", {{200, 300}, {400, 300}, {205, 305}}, 1},
    {"began outside, ended on it", {{400, 300}, {200, 300}}, 0},
};

TEST(Menu, FiresOnReleaseOverTheButton) {
    for (const MenuCase& c : kMenuCases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        MenuRig rig(stage.scene());
        stage.down(c.path.front());
        EXPECT_EQ(rig.fired, 0) << "never on press";
        // Sends only the points between the first and the last; a path of two points has no moves.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) stage.move(c.path[i]);
        stage.up(c.path.back());
        EXPECT_EQ(rig.fired, c.fired);
        // Holds for every case: however the touch ended, no button stays in its pressed look.
        EXPECT_FALSE(rig.item->selected());
    }
}

TEST(Menu, SelectedOnlyWhileTheTouchIsOnIt) {
    Stage stage;
    MenuRig rig(stage.scene());
    stage.down({200, 300});
    EXPECT_TRUE(rig.item->selected());
    stage.move({400, 300});
    // Leaving the button only unselects it. The menu keeps its claim, which is why coming back
    // selects it again.
    EXPECT_FALSE(rig.item->selected());
    stage.move({200, 300});
    EXPECT_TRUE(rig.item->selected());
}

struct RefusalCase {
    const char* what;
    // Applied after the rig is complete and before the tap, so each case spoils one condition of
    // an otherwise working button.
    void (*spoil)(MenuRig& rig, Layer* holder);
};

const RefusalCase kRefusals[] = {
    {"menu disabled", [](MenuRig& r, Layer*) { r.menu->set_enabled(false); }},
    {"item disabled", [](MenuRig& r, Layer*) { r.item->set_enabled(false); }},
    {"item hidden", [](MenuRig& r, Layer*) { r.item->set_visible(false); }},
    {"menu hidden", [](MenuRig& r, Layer*) { r.menu->set_visible(false); }},
    {"an ancestor hidden", [](MenuRig&, Layer* holder) { holder->set_visible(false); }},
    {"item scaled to zero", [](MenuRig& r, Layer*) { r.item->set_scale(0); }},
};

TEST(Menu, RefusedTouchesGoToTheListenersBelow) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.what);
        Stage stage;
        Journal j;
        // Added first, so it lies under the holder and hears the touch only if the menu does not
        // claim it.
        listen(add_layer(stage.scene(), "below"), j, true, false);
        Layer* holder = add_layer(stage.scene(), "holder");
        MenuRig rig(holder);
        c.spoil(rig, holder);
        stage.tap({200, 300});
        EXPECT_EQ(rig.fired, 0);
        // Hearing both phases shows that the menu refused the touch at its begin and did not
        // merely keep from firing at the end.
        EXPECT_EQ(j, (Journal{"below:began", "below:ended"}));
    }
}

TEST(Menu, SwallowsTheTouchesItClaims) {
    Stage stage;
    Journal j;
    // Claims whatever it is offered, so an empty journal after the first tap means that the touch
    // never got this far.
    listen(add_layer(stage.scene(), "below"), j, true, false);
    MenuRig rig(stage.scene());
    stage.tap({200, 300});
    EXPECT_EQ(rig.fired, 1);
    EXPECT_TRUE(j.empty());
    stage.tap({600, 600});  // off the button: the layer below gets it
    EXPECT_EQ(j, (Journal{"below:began", "below:ended"}));
}

TEST(Menu, ALostEndLeavesNoButtonWaiting) {
    Stage stage;
    MenuRig rig(stage.scene());
    eng::EventDispatcher& d = Stage::director().dispatcher();
    stage.down({200, 300});
    d.set_enabled(false);
    // The release is dropped while the dispatcher is off, so the menu still believes that the
    // button is held.
    stage.up({200, 300});
    d.set_enabled(true);
    EXPECT_EQ(rig.fired, 0);
    stage.down({600, 600});  // same id again, elsewhere: the button lets the old touch go
    EXPECT_FALSE(rig.item->selected());
    stage.up({600, 600});
    EXPECT_EQ(rig.fired, 0);
    // A full tap afterwards fires once, so the lost touch leaves nothing behind that blocks the
    // menu or counts twice.
    stage.tap({200, 300});
    EXPECT_EQ(rig.fired, 1);
}

TEST(Menu, ACallbackMayRemoveItsOwnMenu) {
    Stage stage;
    int fired = 0;
    eng::MenuItemImage* item = eng::make<eng::MenuItemImage>(std::string(), std::string(), [&](Node* sender) {
        ++fired;
        // The sender is the button and its parent the menu, so both leave the scene while the
        // button's own callback is still running.
        sender->parent()->remove_from_parent();
    });
    item->set_content_size({100, 50});
    eng::Menu* menu = eng::make<eng::Menu>(item);
    menu->set_position(200, 300);
    stage.scene()->add_child(menu);
    stage.tap({200, 300});
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(stage.scene()->children().empty());
}

}  // namespace
