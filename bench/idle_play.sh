#!/bin/sh
# The CPU an idle window costs: `kav play` on a fresh data folder under a virtual X display, left
# alone on its first screen, on the new character's screen (Quick start, the first server), on the
# notice (OK), and on the newbie dialogue that follows (Back) while it types its text; then on the
# hub of a returning player (an account made by a first run of `kav drive`, so that the guide is
# behind it), where the walker walks and the broadcast scrolls; prints the share of one core each
# costs over a fixed time.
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
trap "exit 1" INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

"$kav" play --data "$work/data" >"$work/log" 2>&1 &
play_pid=$!
window=$(xdotool search --sync --name '^kav$' | head -1)
# The window's size (it opens at the design size where the screen allows it) and where the design
# area sits in it; click DESIGN_X DESIGN_Y clicks a design point (origin bottom left).
click() {
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    set -- "$1" "$2" $geometry
    xdotool mousemove --window "$window" \
        "$(awk -v x="$1" -v w="$3" -v h="$4" 'BEGIN { s = (w / 480 < h / 800) ? w / 480 : h / 800; printf "%d", (w - 480 * s) / 2 + x * s }')" \
        "$(awk -v y="$2" -v w="$3" -v h="$4" 'BEGIN { s = (w / 480 < h / 800) ? w / 480 : h / 800; printf "%d", (h - 800 * s) / 2 + (800 - y) * s }')" \
        click 1
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$play_pid/stat"; }
measure() {
    before=$(cpu_ticks)
    sleep "$seconds"
    after=$(cpu_ticks)
    echo "idle-play: $1: $(( (after - before) * 1000 / (seconds * tick) / 10 )).$(( (after - before) * 1000 / (seconds * tick) % 10 )) % of one core over ${seconds} s"
}

sleep 5
measure "first screen"
# Quick start, then the first server (design points).
click 352 70
sleep 5
click 240 510
sleep 5
measure "character screen"
click 240 231
sleep 8
measure "notice"
click 97 34
sleep 5
measure "newbie dialogue, typing its text (not idle)"
if [ -n "${IDLE_PLAY_SHOT:-}" ]; then xwd -root -silent >"$IDLE_PLAY_SHOT"; fi
kill "$play_pid" && wait "$play_pid" 2>/dev/null || true
play_pid=

# A returning player: the first run (headless) registers, makes the character and reaches the hub,
# where the guide starts; the window then logs in again and finds the hub free of it.
settle() {
    for _ in 1 2 3 4 5 6; do
        echo '{"cmd":"frames","n":2}'
        echo '{"cmd":"wait-net","timeout":10}'
    done
    echo '{"cmd":"advance","seconds":1}'
}
{
    echo '{"cmd":"frames","n":1}'
    echo '{"cmd":"advance","seconds":5}'
    settle
    echo '{"cmd":"tap","tag":55}'
    settle
    echo '{"cmd":"touch","x":240,"y":482}'
    settle
    echo '{"cmd":"tap","tag":6}'
    settle
    echo '{"cmd":"tap","frame":"fanhui.png"}'
    settle
    echo '{"cmd":"tree"}'
    echo '{"cmd":"quit"}'
} | "$kav" drive --embedded --data "$work/player" >"$work/first-run" 2>"$work/first-run.log"
if ! grep -q '"MainLayer"' "$work/first-run"; then
    echo "idle-play: the first run did not reach the hub:" >&2
    cat "$work/first-run" >&2
    exit 1
fi
# A second headless run fights the top opponent of the challenge list (skipping to the end), so
# that the broadcast has a line to scroll.
{
    echo '{"cmd":"frames","n":1}'
    echo '{"cmd":"advance","seconds":5}'
    settle
    echo '{"cmd":"tap","tag":45}'
    settle
    echo '{"cmd":"touch","x":271,"y":640}'
    settle
    echo '{"cmd":"tap","frame":"fanhui.png"}'
    settle
    echo '{"cmd":"tap","tag":10}'
    settle
    echo '{"cmd":"tap","tag":40}'
    settle
    echo '{"cmd":"touch","x":245,"y":637}'
    settle
    echo '{"cmd":"tap","tag":50}'
    settle
    echo '{"cmd":"advance","seconds":3}'
    echo '{"cmd":"tap","frame":"tiaoguozhangdou.png"}'
    echo '{"cmd":"advance","seconds":5}'
    settle
    echo '{"cmd":"tree"}'
    echo '{"cmd":"quit"}'
} | "$kav" drive --embedded --data "$work/player" >"$work/second-run" 2>"$work/second-run.log"
if ! grep -q '"FightSettlementLayer"' "$work/second-run"; then
    echo "idle-play: the second run fought no challenge:" >&2
    cat "$work/second-run" >&2
    exit 1
fi
"$kav" play --data "$work/player" >"$work/log" 2>&1 &
play_pid=$!
window=$(xdotool search --sync --name 'kav$' | head -1)
sleep 5
# Log in, the last server used (the first row), close the notice.
click 130 72
sleep 4
click 271 640
sleep 4
click 96 36
sleep 5
measure "hub of a returning player (walker, broadcast)"
if [ -n "${IDLE_PLAY_HUB_SHOT:-}" ]; then xwd -root -silent >"$IDLE_PLAY_HUB_SHOT"; fi
