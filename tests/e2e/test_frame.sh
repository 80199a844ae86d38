#!/usr/bin/env bash
# The main window and the text prompt under the window manager named by E2E_WM: every way a
# person (or a taskbar) has to resize, maximise or make a window fullscreen leaves the client
# area at its size and place, the prompt's client area sits centred on the screen, and the
# close box and Alt+F4 end the program with exit code 0.
EDITOR_BIN=$1
SEND_CLOSE=$2
SEND_STATE=$3
source "$(dirname "$0")/lib.sh"
[ -n "$E2E_WM" ] || fail "set E2E_WM to a window manager"

start_display
read -r _ _ SCREEN_W SCREEN_H < <(client_geometry "$(xwininfo -root | awk '/Window id:/ {print $4}')")
start_editor
read -r LEFT RIGHT TOP BOTTOM < <(xprop -id "$WINDOW" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
OUTER_W=$((LEFT + 800 + RIGHT))
OUTER_H=$((TOP + 600 + BOTTOM))
passed=0

# poll COMMAND...: whether COMMAND succeeds within 5 s.
poll() {
  for _ in $(seq 50); do
    "$@" && return
    sleep 0.1
  done
  return 1
}

has_state() { xprop -id "$1" _NET_WM_STATE | grep -q "_NET_WM_STATE_$2"; }

# Returns once the window manager has carried out every request it got before: it handles
# them in order, and this one has an effect that can be seen.
wm_settle() {
  "$SEND_STATE" "$1" add ABOVE
  poll has_state "$1" ABOVE || fail "the window manager does not answer"
  "$SEND_STATE" "$1" remove ABOVE
  poll eval "! has_state $1 ABOVE" || fail "the window manager does not answer"
}

# Whether the window is in none of the states that change its size and its client area
# measures WIDTH x HEIGHT at X, Y.
in_place() {
  ! has_state "$1" FULLSCREEN && ! has_state "$1" MAXIMIZED &&
    [ "$(client_geometry "$1")" = "$2" ]
}

# check_main NAME ACTION: does ACTION (a command line) and checks that the main window is
# back at 800 x 600 with its outer top-left corner at the screen's top-left corner.
check_main() {
  eval "$2"
  wm_settle "$WINDOW"
  poll in_place "$WINDOW" "$LEFT $TOP 800 600" ||
    fail "$1: client area $(client_geometry "$WINDOW"), $(xprop -id "$WINDOW" _NET_WM_STATE)"
  [ "$(outer_geometry "$WINDOW")" = "0 0 $OUTER_W $OUTER_H" ] ||
    fail "$1: frame $(outer_geometry "$WINDOW")"
  passed=$((passed + 1))
}

# The same for the prompt: 300 x 130, its client area centred on the screen within a pixel.
prompt_in_place() {
  local x y w h
  read -r x y w h < <(client_geometry "$PROMPT")
  local dx=$((2 * x + w - SCREEN_W)) dy=$((2 * y + h - SCREEN_H))
  ! has_state "$PROMPT" FULLSCREEN && ! has_state "$PROMPT" MAXIMIZED &&
    [ "$w $h" = "300 130" ] && ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2))
}
check_prompt() {
  eval "$2"
  wm_settle "$PROMPT"
  poll prompt_in_place ||
    fail "$1: prompt's client area $(client_geometry "$PROMPT") on a $SCREEN_W x $SCREEN_H screen"
  passed=$((passed + 1))
}

# The functions and decorations a window asks for in its Motif hints.
motif_hints() {
  xprop -id "$1" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g' | awk '{print $2, $3}'
}

# The hints: move and close, a title bar with a window menu, no sizing; min = max size.
[ "$(motif_hints "$WINDOW")" = "0x24 0x1a" ] || fail "main window hints $(motif_hints "$WINDOW")"
xprop -id "$WINDOW" WM_NORMAL_HINTS | grep -q 'minimum size: 800 by 600' || fail "minimum size"
xprop -id "$WINDOW" WM_NORMAL_HINTS | grep -q 'maximum size: 800 by 600' || fail "maximum size"

# Places on the frame: its bottom-right corner, the title bar, the close box at its right end.
CORNER="$((OUTER_W - 1)) $((OUTER_H - 1))"
TITLE="400 $((TOP / 2))"
CLOSE_BOX="$((OUTER_W - 12)) $((TOP / 2))"

check_main "at start" ":"
check_main "dragging the frame's corner" \
  "xdotool mousemove $CORNER mousedown 1 sleep 0.1 mousemove_relative 100 80 sleep 0.1 \
     mousemove_relative 100 80 sleep 0.1 mouseup 1"
check_main "double click on the title bar" "xdotool mousemove $TITLE click --repeat 2 --delay 80 1"
check_main "a taskbar's maximise request" "'$SEND_STATE' $WINDOW add MAXIMIZED_VERT MAXIMIZED_HORZ"
check_main "a taskbar's fullscreen request" "'$SEND_STATE' $WINDOW add FULLSCREEN"
case $E2E_WM in
  openbox)
    # Openbox draws a maximise box left of the close box whatever the hints say.
    check_main "the maximise box" "xdotool mousemove $((OUTER_W - 27)) $((TOP / 2)) click 1"
    check_main "Alt and right-button drag" \
      "xdotool mousemove 700 500 keydown alt mousedown 3 sleep 0.1 mousemove_relative 100 80 \
         sleep 0.1 mousemove_relative 100 80 sleep 0.1 mouseup 3 keyup alt"
    ;;
  icewm)
    check_main "Alt+F8 and the arrow keys" "xdotool key alt+F8 Right Right Down Down Return"
    check_main "Alt+F10" "xdotool key alt+F10"
    check_main "Alt+F11" "xdotool key alt+F11"
    ;;
esac

# The prompt: the dialog accepts the name of a file that does not exist in ../images.
click_at 50 345
wait_window "Bild laden" >/dev/null
sleep 0.5
xdotool type --delay 20 "missing.png"
xdotool key Return
PROMPT=$(wait_window "GadgetID")
wait_framed "$PROMPT"
# Move only, a title bar and nothing else.
[ "$(motif_hints "$PROMPT")" = "0x4 0xa" ] || fail "prompt hints $(motif_hints "$PROMPT")"
check_prompt "prompt at start" ":"
check_prompt "a taskbar's fullscreen request for the prompt" "'$SEND_STATE' $PROMPT add FULLSCREEN"
check_prompt "a taskbar's maximise request for the prompt" \
  "'$SEND_STATE' $PROMPT add MAXIMIZED_VERT MAXIMIZED_HORZ"
[ "$E2E_WM" != icewm ] || check_prompt "Alt+F11 on the prompt" "xdotool key alt+F11"
xdotool key Escape
wait_gone "GadgetID"
check_main "after the prompt" ":"

# The close box, then Alt+F4 in a new run: each ends the program with exit code 0.
xdotool mousemove $CLOSE_BOX click 1
editor_ends "a click on the close box"
start_editor
xdotool key alt+F4
editor_ends "Alt+F4"
passed=$((passed + 2))

echo "$passed passed, 0 failed"
