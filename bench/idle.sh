#!/usr/bin/env bash
# The CPU a screen left alone keeps busy in a window: the game opened on a screen under Xvfb (Mesa's
# software GL, as a phone's GPU is not there to take the work), left untouched for a while, and the CPU
# seconds its process used per wall-clock second measured after a warm-up. The game's own frame count
# (from its session record) shows that it still ran 60 frames a second of game time.
#
#     bench/idle.sh [--program FILE] [--start SCREEN] [--seconds S] [--warm-up S] [--runs N]
#
# Defaults: build/release/host/vantaris, the main menu, 10 s measured after 3 s, 3 runs. Prints one
# line per run and the median; exits 1 when the median is above 0.5 CPU-seconds per second (the
# target; 0.25 is the goal) or the game fell below 58 frames a second over its life (its start and
# end included).
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/release/host/vantaris
start=menu
seconds=10
warm_up=3
runs=3
while [ $# -gt 0 ]; do
    case "$1" in
        --program) program="$2"; shift 2 ;;
        --start) start="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --warm-up) warm_up="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        *) echo "usage: bench/idle.sh [--program FILE] [--start SCREEN] [--seconds S] [--warm-up S] [--runs N]" >&2
           exit 2 ;;
    esac
done
[ -x "$program" ] || { echo "bench/idle.sh: no program at $program (build the release preset)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "bench/idle.sh: Xvfb is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/vantaris-idle-XXXXXX)
xvfb_pid=
game_pid=
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, found free by number.
display=
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "bench/idle.sh: no free display number" >&2; exit 2; }
Xvfb "$display" -screen 0 1280x1100x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
cpu_ticks() {  # utime + stime of the process, in clock ticks (fields 14 and 15 of its stat line)
    sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

results=()
worst_fps=1000
for run in $(seq "$runs"); do
    record="$work/session$run.vts"
    started=$(date +%s.%N)
    DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 "$program" --resources "$PWD/resources" --start "$start" \
        --mute --zoom 1 --data-dir "$work/data$run" --record "$record" >"$work/log$run" 2>&1 &
    game_pid=$!
    sleep "$warm_up"
    t0=$(date +%s.%N)
    c0=$(cpu_ticks "$game_pid")
    sleep "$seconds"
    t1=$(date +%s.%N)
    c1=$(cpu_ticks "$game_pid")
    kill -TERM "$game_pid"  # SDL turns it into a quit: the record gets its frame count
    wait "$game_pid" || true
    ended=$(date +%s.%N)
    game_pid=
    frames=$(awk '$1 == "frames" {n += $2} END {print n + 0}' "$record")
    read -r busy fps < <(awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
        -v f="$frames" -v s="$started" -v e="$ended" \
        'BEGIN {printf "%.3f %.1f\n", (c1 - c0) / hz / (t1 - t0), f / (e - s)}')
    echo "run $run: $busy CPU-seconds per second on \"$start\", $frames frames in $(awk -v s="$started" \
        -v e="$ended" 'BEGIN {printf "%.1f", e - s}') s ($fps a second, loading included)"
    results+=("$busy")
    worst_fps=$(awk -v a="$worst_fps" -v b="$fps" 'BEGIN {print (b < a) ? b : a}')
done

median=$(printf '%s\n' "${results[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
echo "median: $median CPU-seconds per second (target at most 0.5, goal 0.25); slowest run $worst_fps frames a second"
awk -v m="$median" -v f="$worst_fps" 'BEGIN {exit !(m <= 0.5 && f >= 58)}'
