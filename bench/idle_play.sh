#!/bin/sh
# The CPU an idle window costs: `kav play` on a fresh data folder under a virtual X display, left
# alone on its first screen, on the new character's screen (Quick start, the first server), on the
# notice (OK), and on the newbie dialogue that follows (Back) while it types its text; prints the
# share of one core each costs over a fixed time.
# usage: bench/idle_play.sh KAV_PROGRAM [SECONDS]
set -eu
kav=$1
seconds=${2:-10}
tick=$(getconf CLK_TCK)
work=$(mktemp -d)
xvfb_pid=
play_pid=
finish() {
    [ -n "$play_pid" ] && kill "$play_pid" 2>/dev/null && wait "$play_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

"$kav" play --data "$work/data" >"$work/log" 2>&1 &
play_pid=$!
window=$(xdotool search --sync --name '^kav$' | head -1)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$play_pid/stat"; }
measure() {
    before=$(cpu_ticks)
    sleep "$seconds"
    after=$(cpu_ticks)
    echo "idle-play: $1: $(( (after - before) * 1000 / (seconds * tick) / 10 )).$(( (after - before) * 1000 / (seconds * tick) % 10 )) % of one core over ${seconds} s"
}

sleep 5
measure "first screen"
# Quick start, then the first server (design points of a 480 x 800 window).
xdotool mousemove --window "$window" 352 730 click 1
sleep 5
xdotool mousemove --window "$window" 240 290 click 1
sleep 5
measure "character screen"
xdotool mousemove --window "$window" 240 569 click 1
sleep 8
measure "notice"
xdotool mousemove --window "$window" 97 766 click 1
sleep 5
measure "newbie dialogue, typing its text (not idle)"
if [ -n "${IDLE_PLAY_SHOT:-}" ]; then xwd -root -silent >"$IDLE_PLAY_SHOT"; fi
