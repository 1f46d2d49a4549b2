"""The board the description screen's white lines are written on: a deep plum
slate with a gold and pink frame, a few faint snowflakes, and a soft shadow.

Its text field (everything more than TEXT_INSET pixels inside the board's
edge) stays dark enough for white text: check_contrast.py measures it on the
committed image."""
import math

import check_contrast
import draw
from registry import register

NAME = check_contrast.BOARD
# The lines are centred on design x 375 and never scaled; the longest is 639 px wide in the game's font
# at 45 pt, and the nine span 622 px from the top of the first to the foot of the last. The board gives
# them a margin of at least 16 px inside its text field and still stays on the 768 px window (its left
# edge at x 5) and under the home button (its foot at y 840, the button's at about 885).
BOARD_W, BOARD_H = 720, 720
SHADOW, TEXT_INSET = check_contrast.SHADOW, check_contrast.TEXT_INSET
SLATE_TOP, SLATE_BOTTOM = draw.rgb("5a2370"), draw.rgb("3f1850")
FLAKE = draw.rgb("7a3a8a")
FRAME = draw.rgb("f4c54a")
FRAME_EDGE = draw.rgb("ff6fae")


def snowflake(ctx, x, y, r):
    for k in range(6):
        a = k * math.pi / 3
        ctx.move_to(x, y)
        ctx.line_to(x + r * math.cos(a), y + r * math.sin(a))
        for side in (-1, 1):
            bx, by = x + 0.6 * r * math.cos(a), y + 0.6 * r * math.sin(a)
            ctx.move_to(bx, by)
            ctx.line_to(bx + 0.3 * r * math.cos(a + side * 0.8), by + 0.3 * r * math.sin(a + side * 0.8))
    draw.stroke(ctx, FLAKE, 3)


def paint(ctx, w, h):
    x0, y0 = SHADOW, SHADOW
    draw.rounded_rect(ctx, x0 + 4, y0 + 8, BOARD_W, BOARD_H, 40)
    draw.fill_stroke(ctx, draw.with_alpha(draw.rgb("2a0f38"), 0.35), None)
    draw.rounded_rect(ctx, x0, y0, BOARD_W, BOARD_H, 40)
    ctx.set_source(draw.linear(ctx, 0, y0, 0, y0 + BOARD_H, [(0, SLATE_TOP), (1, SLATE_BOTTOM)]))
    ctx.fill_preserve()
    draw.stroke(ctx, FRAME_EDGE, 14)
    draw.rounded_rect(ctx, x0, y0, BOARD_W, BOARD_H, 40)
    draw.stroke(ctx, FRAME, 7)
    for fx, fy, r in (
        (0.1, 0.06, 16),
        (0.9, 0.08, 13),
        (0.07, 0.52, 11),
        (0.94, 0.47, 15),
        (0.12, 0.95, 13),
        (0.88, 0.94, 16),
        (0.5, 0.035, 9),
        (0.5, 0.97, 9),
    ):
        snowflake(ctx, x0 + fx * BOARD_W, y0 + fy * BOARD_H, r)
    for fx, fy in ((0, 0), (1, 0), (0, 1), (1, 1)):  # gold stars on the corners
        draw.star_path(ctx, x0 + 8 + fx * (BOARD_W - 16), y0 + 8 + fy * (BOARD_H - 16), 14, 6)
        draw.fill_stroke(ctx, FRAME, draw.rgb("c98a1a"), 2)


def build(name):
    return draw.render(BOARD_W + 2 * SHADOW, BOARD_H + 2 * SHADOW, paint)


register(NAME, build)
