#!/usr/bin/env bash
# The real program opens its window, idles without using the processor, and ends with exit
# code 0 on a close request, having printed nothing, also started without XDG_RUNTIME_DIR as
# from a bare shell.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"

start_display
unset XDG_RUNTIME_DIR
start_editor

[ "$(xdotool getwindowname "$WINDOW")" = "Zonemap Editor" ] || fail "title"
info=$(xwininfo -id "$WINDOW")
grep -q 'Width: 800$' <<<"$info" || fail "client width: $info"
grep -q 'Height: 600$' <<<"$info" || fail "client height: $info"
grep -q 'Absolute upper-left X:  0$' <<<"$info" || fail "x: $info"
grep -q 'Absolute upper-left Y:  0$' <<<"$info" || fail "y: $info"

# Idle: processor time over two seconds without input, in clock ticks (100 per second).
ticks() { awk '{print $14 + $15}' "/proc/$EDITOR_PID/stat"; }
sleep 1
before=$(ticks)
sleep 2
used=$(( $(ticks) - before ))
[ "$used" -le 4 ] || fail "idle editor used $used ticks in 2 s"

close_editor
echo "1 passed, 0 failed"
