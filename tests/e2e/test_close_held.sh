#!/usr/bin/env bash
# Closing the window while the left button is held on the picture ends the editor like any
# close: exit code 0, nothing printed. For each mode, with the pointer moved since the press
# and not, with a picture loaded and without one (the press then lands where the picture
# would be); the close comes from the window manager's close request, and Alt+F4 where a
# window manager turns that key into one.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"

start_display
convert -size 400x300 xc:'rgb(100,110,120)' "$E2E_TMP/images/grey.png" 2>/dev/null ||
  fail "convert"

closers=(request)
[ -z "$E2E_WM" ] || closers+=(alt_f4)
runs=0
for picture in yes no; do
  for mode in 40 105 170; do # "Erstellen", "Bewegen", "Löschen"
    for moved in no yes; do
      for closer in "${closers[@]}"; do
        start_editor
        if [ "$picture" = yes ]; then
          load_picture grey.png
          drag 330 40 380 90 # an area for moving and deleting
        fi
        click_at "$mode" 275
        xdotool mousemove --sync $((CLIENT_X + 350)) $((CLIENT_Y + 60)) mousedown 1
        sleep 0.2
        if [ "$moved" = yes ]; then
          xdotool mousemove $((CLIENT_X + 420)) $((CLIENT_Y + 150))
          sleep 0.3
        fi
        if [ "$closer" = request ]; then
          "$SEND_CLOSE" "$WINDOW"
        else
          xdotool key alt+F4
        fi
        editor_ends "a close ($closer) while the button was held (mode at x $mode," \
          "moved: $moved, picture: $picture)"
        xdotool mouseup 1
        sleep 0.1
        runs=$((runs + 1))
      done
    done
  done
done
echo "$runs closes while held, all ended cleanly"
