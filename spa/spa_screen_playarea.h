// spa_screen_playarea: level 1, a face treatment with seventeen tools used in a fixed order. The
// tools are picked from a paged strip, dragged over the face layers and put back on touch end.
#pragma once

#include <array>
#include <span>

#include "scaffold/kit.h"
#include "scaffold/screen.h"

namespace eng {
class LayerColor;
class Menu;
class MenuItemImage;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace eng

/// The spa's tools by name. A name is only an identity: a tool's number (`tool_needto_use`, the
/// "[N]" of its icon, hand, marker and effect) is the place of its row in kTools (spa/spa_tables.h),
/// counted from 1, and the rows' order is the order of the treatment.
enum class SpaToolId : unsigned char {
    face_cream,
    first_shower,
    first_towel,
    second_cream,
    second_shower,
    second_towel,
    left_slice,
    right_slice,
    third_shower,
    third_towel,
    pimple_remover,
    dot_remover,
    tweezers,
    dark_part_remover,
    face_lotion,
    steamer,
    last_towel,
    count
};

/// One tool's row (spa/spa_tables.h).
struct SpaTool;
/// What a tool works on: one of the masks, a group of face sprites, a cucumber on an eye.
enum class SpaTarget : unsigned char;
/// When a tool's step counts as done.
enum class SpaTest : unsigned char;

class spa_screen_playarea : public Screen<spa_screen_playarea> {
public:
    static constexpr ScreenTraits traits{
        .class_name = "spa_screen_playarea", .route = ScreenRoute::spa, .back = BackAction::level_screen};
    static constexpr int kTools = static_cast<int>(SpaToolId::count);
    /// `tool_using` while no tool is held.
    static constexpr int kNoTool = 500;

    bool init() override;

    /// Paging, then the pick step; always claims the touch.
    bool touch_began(eng::Touch& touch) override;
    /// The drag step of the held tool.
    void touch_moved(eng::Touch& touch) override;
    /// The put-back blocks of the due tool, then the state log.
    void touch_ended(eng::Touch& touch) override;

    /// Builds the tool strip (the argument is ignored).
    void TOOL_PANEL(float dt);
    /// Ends every input pause of the spa but the video button's.
    void settouchenable_true(float dt);
    void VideoADS_clicked(eng::Node* sender);

    /// The completion burst: a sound and a star effect in the middle of the face.
    void complition_particle();
    /// The left slice's step is over (1 s after it landed).
    void cucumber_method(float dt);
    /// The right slice's step is over (2 s after it landed): both slices go.
    void cucumber_method2(float dt);
    /// The lotion's step is over (5 s after its first pick).
    void finel_change_var(float dt);

    int tool_needto_use = 0;  // 1..17, 18 once the last towel is put back
    int tool_using = 0;       // kNoTool: nothing held; 0 at start matches no tool either
    int sound_flag = 1;       // 1: the held tool's loop sound is still to start; 2: started
    float touch_resume_delay = 0;
    int panel_page = 0;  // moved only by the two page buttons

    eng::Sprite* background = nullptr;
    eng::Sprite* eye_white = nullptr;
    eng::Sprite* left_eyeball = nullptr;
    eng::Sprite* right_eyeball = nullptr;
    eng::Sprite* character = nullptr;
    eng::Sprite* head_towel = nullptr;
    eng::Sprite* lips_layer = nullptr;
    eng::Sprite* bottom_panel_low = nullptr;
    eng::Sprite* bottom_panel_high = nullptr;
    eng::Sprite* dirt_mask = nullptr;
    eng::Sprite* left_dark_part = nullptr;
    eng::Sprite* right_dark_part = nullptr;
    eng::Sprite* cream_mask = nullptr;
    eng::Sprite* cream2_mask = nullptr;
    eng::Sprite* left_cucumber_on_eye = nullptr;
    eng::Sprite* right_cucumber_on_eye = nullptr;

    kit::Numbered<eng::Sprite, 6> brow_hairs;
    kit::Numbered<eng::Sprite, 6> pimple_dots;
    kit::Numbered<eng::Sprite, 6> pimples;
    kit::Numbered<eng::Sprite, 10> water_drops;

    eng::Sprite* bottom_next_button = nullptr;
    eng::Sprite* bottom_back_button = nullptr;

    eng::LayerColor* tool_strip = nullptr;
    kit::Numbered<eng::Sprite, kTools> tool_icons;
    eng::Sprite* plate = nullptr;
    kit::Numbered<eng::Sprite, kTools> tool_hands;
    kit::Numbered<eng::Sprite, kTools> tool_markers;          // the creams, two showers, removers, tweezers
    kit::Numbered<eng::ParticleSystem, kTools> tool_effects;  // the showers, the lotion, the steamer

    eng::MenuItemImage* video_ad_button = nullptr;
    eng::Menu* video_ad_menu = nullptr;

    // One drag routine per tool family, called through the family table; each returns true when
    // the step is done at this event.
    bool drag_cream(const SpaTool& tool);
    bool drag_shower(const SpaTool& tool);
    bool drag_towel(const SpaTool& tool);
    bool drag_cucumber(const SpaTool& tool);
    bool drag_remover(const SpaTool& tool);
    bool drag_tweezers(const SpaTool& tool);
    bool drag_dark_part_remover(const SpaTool& tool);
    bool drag_lotion(const SpaTool& tool);
    bool drag_steamer(const SpaTool& tool);

private:
    void build_children();
    void build_video_button();

    void page_step(eng::Vec2 p);
    void pick_step(eng::Vec2 p);
    void drag_step(eng::Vec2 p);
    void put_back(int tool);
    /// Parks, hides or sends home what tool `tool` holds, as the `how` bits of its table row say.
    void return_tool(int tool, unsigned how);

    /// What every drag-step completion shares: the tool goes home, then the row's feedback.
    void complete_step(const SpaTool& tool);
    void end_treatment();

    void pause_input(float seconds);
    void restart_pause(float seconds);
    void page_forward();
    void page_back();
    void pulse_icon(int tool);
    void pulse_icon(SpaToolId tool);
    void park(eng::Node* node) const;
    void icon_home(int tool);
    void icon_home(SpaToolId tool);
    void to_hide_point(eng::Node* node) const;

    eng::Sprite* mask_of(SpaTarget target) const;
    std::span<eng::Sprite* const> targets_of(SpaTarget target) const;
    bool step_done(SpaTest test, SpaTarget target) const;
    /// Every drop at exactly `scale` (1: all full, 0: all dry).
    bool drops_at(float scale) const;
    /// The sprite whose box tool `tool` tests: its marker where it has one, else its hand.
    eng::Node* probe_of(const SpaTool& tool) const;

    std::array<eng::Sprite*, 2> dark_parts_{};
};
