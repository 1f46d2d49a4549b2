#!/usr/bin/env bash
# The CPU a screen left alone keeps busy in a window: the game opened on a screen under Xvfb (Mesa's
# software GL, as a phone's GPU is not there to take the work), left untouched for a while, and the CPU
# seconds its process used per wall-clock second measured after a warm-up. The game's own frame count
# (from its session record) shows that it still ran 60 frames a second of game time.
#
#     bench/idle.sh [--program FILE] [--against FILE]... [--start SCREEN] [--seconds S] [--warm-up S]
#                   [--runs N]
#
# Defaults: build/release/host/vantaris, the main menu, 10 s measured after 3 s, 3 runs. Prints one
# line per run (with the load average beside it) and the median; exits 1 when the median is above 0.5
# CPU-seconds per second (the target; 0.25 is the goal) or the game fell below 58 frames a second over
# its life (its start and end included). Each --against program (an earlier build, say) is measured in
# turns with --program, run for run, so that both meet the same load; only --program is judged.
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/release/host/vantaris
against=()
start=menu
seconds=10
warm_up=3
runs=3
while [ $# -gt 0 ]; do
    case "$1" in
        --program) program="$2"; shift 2 ;;
        --against) against+=("$2"); shift 2 ;;
        --start) start="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --warm-up) warm_up="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        *) echo "usage: bench/idle.sh [--program FILE] [--against FILE]... [--start SCREEN] [--seconds S] [--warm-up S] [--runs N]" >&2
           exit 2 ;;
    esac
done
programs=("$program" "${against[@]}")
for p in "${programs[@]}"; do
    [ -x "$p" ] || { echo "bench/idle.sh: no program at $p (build the release preset)" >&2; exit 2; }
done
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

# One run of program $1 (numbered $2): prints its line and leaves its CPU-seconds per second in `busy`
# and its frames per second in `fps`.
measure() {
    local record="$work/session$2.vts" started t0 c0 t1 c1 ended frames load
    started=$(date +%s.%N)
    DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 "$1" --resources "$PWD/resources" --start "$start" \
        --mute --zoom 1 --data-dir "$work/data$2" --record "$record" >"$work/log$2" 2>&1 &
    game_pid=$!
    sleep "$warm_up"
    t0=$(date +%s.%N)
    c0=$(cpu_ticks "$game_pid")
    sleep "$seconds"
    t1=$(date +%s.%N)
    c1=$(cpu_ticks "$game_pid")
    load=$(cut -d' ' -f1 /proc/loadavg)
    kill -TERM "$game_pid"  # SDL turns it into a quit: the record gets its frame count
    wait "$game_pid" || true
    ended=$(date +%s.%N)
    game_pid=
    frames=$(awk '$1 == "frames" {n += $2} END {print n + 0}' "$record")
    read -r busy fps < <(awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
        -v f="$frames" -v s="$started" -v e="$ended" \
        'BEGIN {printf "%.3f %.1f\n", (c1 - c0) / hz / (t1 - t0), f / (e - s)}')
    echo "run $2: $busy CPU-seconds per second on \"$start\", $frames frames in $(awk -v s="$started" \
        -v e="$ended" 'BEGIN {printf "%.1f", e - s}') s ($fps a second, loading included), load $load: $1"
}

declare -A results worst_fps
n=0
for _ in $(seq "$runs"); do
    for p in "${programs[@]}"; do
        n=$((n + 1))
        measure "$p" "$n"
        results[$p]="${results[$p]:-} $busy"
        worst_fps[$p]=$(awk -v a="${worst_fps[$p]:-1000}" -v b="$fps" 'BEGIN {print (b < a) ? b : a}')
    done
done

median_of() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
for p in "${against[@]}"; do
    echo "median: $(median_of "${results[$p]}") CPU-seconds per second; slowest run ${worst_fps[$p]} frames a second: $p"
done
median=$(median_of "${results[$program]}")
echo "median: $median CPU-seconds per second (target at most 0.5, goal 0.25); slowest run ${worst_fps[$program]} frames a second: $program"
awk -v m="$median" -v f="${worst_fps[$program]}" 'BEGIN {exit !(m <= 0.5 && f >= 58)}'
