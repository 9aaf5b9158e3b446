#!/usr/bin/env bash
# Where the main window opens on real screens: Xvfb with openbox, which frames it, at the sizes and
# scale factors filling stations have. Wherever the whole framed window fits at its designed place
# (704, 226) it opens exactly there; elsewhere it lies wholly on the screen, moved no further than
# that takes. With NALEYKA_SHOTS set to a folder, a screenshot of each screen is left there.
#
# Usage: placement.sh path/to/naleyka
set -euo pipefail

exe=$(realpath "$1")
who=placement
# shellcheck source=tests/app/xsession.sh
source "$(dirname "$(realpath "$0")")/xsession.sh"
need Xvfb openbox xdotool xprop xwininfo

# The framed window in screen pixels: "left top width height" of the frame, and the frame's
# extents "left right top bottom" as openbox announces them.
frame_of() {
    local win=$1 x y w h
    x=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
    w=$(xwininfo -id "$win" | awk '/Width:/ {print $2}')
    h=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
    read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)) $l $r $t $b"
}

# One screen: its size, the scale factor, and whether the designed place holds the window there.
check_screen() {
    local width=$1 height=$2 factor=$3 designed=$4
    local name="${width}x${height} at ${factor}"
    screen_size=${width}x${height} start_x

    QT_SCALE_FACTOR=$factor "$exe" >"$work/naleyka.log" 2>&1 &
    local app=$!
    pids+=("$app")
    local main=""
    find_main() { main=$(xdotool search --all --onlyvisible --pid "$app" --name '^Налейка$' | head -n1) && [ -n "$main" ]; }
    wait_for find_main || fail "$name: the main window did not appear: $(cat "$work/naleyka.log")"
    # Settled once the frame stays put for half a second.
    local before="" now
    for ((i = 0; i < 20; i++)); do
        wait_for sh -c "xprop -id $main _NET_FRAME_EXTENTS | grep -q =" || fail "$name: no frame"
        now=$(frame_of "$main")
        [ "$now" = "$before" ] && break
        before=$now
        sleep 0.5
    done
    read -r fx fy fw fh l r t b <<<"$now"
    echo "placement: $name: frame ${fw}x${fh} at $fx,$fy (extents left $l right $r top $t bottom $b)"
    if [ -n "${NALEYKA_SHOTS:-}" ] && command -v import >/dev/null; then
        import -window root "$NALEYKA_SHOTS/placement-${width}x${height}-${factor}.png"
    fi

    ((fx >= 0 && fy >= 0 && fx + fw <= width && fy + fh <= height)) ||
        fail "$name: the window runs off the ${width}x${height} screen"
    # The designed place in screen pixels: the factor scales it, and where that falls between two
    # pixels (226 at 1.25 is 282.5) Qt may round either way: 6.4 takes 283, 6.8 282.
    local dx dy
    dx=$(awk -v f="$factor" 'BEGIN {printf "%.2f", 704 * f}')
    dy=$(awk -v f="$factor" 'BEGIN {printf "%.2f", 226 * f}')
    designed_at() { awk -v v="$1" -v d="$2" 'BEGIN {exit !(v > d - 1 && v < d + 1)}'; }
    local at_x=no at_y=no
    designed_at "$fx" "$dx" && at_x=yes
    designed_at "$fy" "$dy" && at_y=yes
    if [ "$designed" = yes ]; then
        [ "$at_x$at_y" = yesyes ] || fail "$name: not at the designed place $dx,$dy"
    else
        # Moved the least: each edge either where designed or against the screen's edge (within
        # the pixel that the scale factor's rounding may take).
        [ "$at_x" = yes ] || ((width - (fx + fw) <= 1)) || fail "$name: moved further across than needed"
        [ "$at_y" = yes ] || ((height - (fy + fh) <= 1)) || fail "$name: moved further down than needed"
        [ "$at_x$at_y" != yesyes ] || fail "$name: not moved"
    fi
    kill "$app"
    wait "$app" 2>/dev/null || true
    stop_all
}

check_screen 1280 1024 1 yes
check_screen 1920 1080 1 yes
check_screen 1024 768 1 no
check_screen 1366 768 1.25 no
check_screen 1920 1080 2 no
echo "placement: all screens: ok"
