#!/usr/bin/env bash
# Our sprite drawing beside a reference: Debian's LOVE (apt-get install love) drawing the same sprites
# (bench/love_draw, run as a program of its own) against bench_draw's frames on our GL renderer and on
# SDL's renderer, all on Mesa's software rasteriser (LIBGL_ALWAYS_SOFTWARE=1; LOVE in a window under
# Xvfb, ours headless), in interleaved rounds so that a load drifting over the minutes hits all alike.
#
#     bench/compare_love.sh [--rounds N] [--bench FILE] [--base FILE] [--without-sdl]
#
# Each run prints its median and 99th percentile frame over 300 frames and the load average after it;
# the summary gives, per sprite count, the medians over the rounds and the ratios LOVE / ours (above 1:
# ours is faster), and the median of each round's own ratio with its range (a round's LOVE and ours ran
# back to back, so their ratio is the least moved by a load that drifts). Within a round the programs
# take turns at going first. The machine's load moves both alike only while it stays about the same:
# say it. --without-sdl leaves SDL's renderer out, for more rounds in the same minutes. --base FILE adds
# another build's bench_draw (an earlier commit's, say) drawing on our renderer as "base", in the same
# rounds, so that a change is measured against it and against LOVE in the same minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=5
bench=build/release/bench/bench_draw
base=
without_sdl=
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) rounds="$2"; shift 2 ;;
        --bench) bench="$2"; shift 2 ;;
        --base) base="$2"; shift 2 ;;
        --without-sdl) without_sdl=1; shift ;;
        *) echo "usage: bench/compare_love.sh [--rounds N] [--bench FILE] [--base FILE] [--without-sdl]" >&2; exit 2 ;;
    esac
done
programs="love ours${base:+ base}"
[ -n "$without_sdl" ] || programs="$programs sdl"
[ -z "$base" ] || [ -x "$base" ] || { echo "no $base" >&2; exit 2; }
[ -x "$bench" ] || { echo "no $bench: cmake --preset release -DVANTARIS_BENCH=ON && cmake --build --preset release --target bench_draw" >&2; exit 2; }
command -v love >/dev/null || { echo "LOVE is not installed (apt-get install love)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/vantaris-love-XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
display=
for n in $(seq 141 190); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number" >&2; exit 2; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export LIBGL_ALWAYS_SOFTWARE=1

run() {  # run NAME SPRITES: appends "median p99" to $work/NAME-SPRITES
    local line
    case "$1" in
        love) line=$(DISPLAY="$display" SPRITES="$2" love bench/love_draw 2>/dev/null | grep '^frames') ;;
        base) line=$("$base" --frames "$2" ours 2>/dev/null | grep '^frames') ;;
        *) line=$("$bench" --frames "$2" "$1" 2>/dev/null | grep '^frames') ;;
    esac
    echo "${line#frames }" >>"$work/$1-$2"
    echo "  $1 $2 sprites: median, p99 ms ${line#frames } (load $(cut -d' ' -f1-3 /proc/loadavg))"
}

for round in $(seq "$rounds"); do
    echo "round $round"
    order=$programs
    [ $((round % 2)) -eq 0 ] && order=$(echo "$programs" | tr ' ' '\n' | tac | tr '\n' ' ')
    for sprites in 1000 10000; do
        for who in $order; do run "$who" "$sprites"; done
    done
done

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo
for sprites in 1000 10000; do
    m_love='' m_ours='' m_sdl='-' m_base='-' p_love='' p_ours='' p_sdl='-' p_base='-'  # set below through printf -v
    for who in $programs; do
        m=$(awk '{print $1}' "$work/$who-$sprites" | median)
        p=$(awk '{print $2}' "$work/$who-$sprites" | median)
        printf -v "m_$who" '%s' "$m"
        printf -v "p_$who" '%s' "$p"
    done
    # Each round's own ratios: its LOVE run against its own run of ours.
    paired=$(paste -d' ' "$work/love-$sprites" "$work/ours-$sprites" | awk '{print $1 / $3, $2 / $4}')
    r_med=$(echo "$paired" | awk '{print $1}' | median)
    r_p99=$(echo "$paired" | awk '{print $2}' | median)
    r_range=$(echo "$paired" | awk '{print $1}' | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%.2f-%.2f", lo, hi}')
    awk -v n="$sprites" -v ml="$m_love" -v mo="$m_ours" -v ms="$m_sdl" -v pl="$p_love" -v po="$p_ours" \
        -v ps="$p_sdl" -v rm="$r_med" -v rp="$r_p99" -v rr="$r_range" -v mb="$m_base" -v pb="$p_base" 'BEGIN {
        printf "%d sprites: median frame LOVE %.3f ms, ours %.3f ms", n, ml, mo
        if (ms != "-") printf ", SDL renderer %.3f ms", ms
        printf "; LOVE / ours %.2f", ml / mo
        if (ms != "-") printf " (LOVE / SDL renderer %.2f)", ml / ms
        printf "; p99 LOVE %.3f ms, ours %.3f ms: LOVE / ours %.2f\n", pl, po, pl / po
        printf "  round by round, LOVE / ours: median frame %.2f (rounds %s), p99 %.2f\n", rm, rr, rp
        if (mb != "-")
            printf "  base %.3f ms, p99 %.3f ms: LOVE / base %.2f, base / ours %.2f, p99 LOVE / base %.2f\n",
                mb, pb, ml / mb, mb / mo, pl / pb
    }'
done
