#!/usr/bin/env bash
# A person's session: load a picture through the dialog, accept the prompt, draw a box and a
# circle, move the box and delete the circle, then copy the code lines out of the editor and
# look at the screen.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"

start_display
# A 400 x 300 picture of one colour, found in ../images by the dialog.
convert -size 400x300 xc:'rgb(100,110,120)' "$E2E_TMP/images/grey.png" 2>/dev/null ||
  fail "convert"
start_editor

load_picture grey.png

# Under a compositor the window stands where the compositor put it, away from the screen's
# corner, and X and Qt do not learn that place.
if [ "$E2E_WM" = weston ]; then
  [ "$CLIENT_X" -gt 0 ] && [ "$CLIENT_Y" -gt 0 ] ||
    fail "the compositor put the window's client area at ($CLIENT_X, $CLIENT_Y)"
fi

# Picture coordinates are client coordinates minus (300, 10).
drag 310 30 340 70                      # box: (10, 20) to (40, 60)
click_at 100 235                        # "Kreis"
drag 400 160 403 164                    # circle at (100, 150), radius 5
click_at 105 275                        # "Bewegen"
drag 320 40 335 45                      # the box by (15, 5)
click_at 170 275                        # "Löschen"
drag 400 160 400 160                    # the circle
click_at 40 275                         # "Erstellen"
click_at 40 235                         # "Box"
# ... and moved by the person before the next drag.
[ "$E2E_WM" != weston ] || move_window -150 60
drag 500 200 560 240                    # a second box: (200, 190) to (260, 230)

expected='ZonemapGadget_AddArea(#AreaGadget,#AreaID,25,25,30,40)
ZonemapGadget_AddArea(#AreaGadget,#AreaID,200,190,60,40)'
text=$(read_code_editor)
[ "$text" = "$expected" ] || fail "code editor holds:
$text"

# Inside an area the picture is brighter by the tint step; on its edge and outside it is unchanged.
[ "$(pixel_at $((300 + 30)) $((10 + 40)))" = "$(brightened 100,110,120)" ] || fail "inside the moved box"
[ "$(pixel_at $((300 + 25)) $((10 + 40)))" = "100,110,120" ] || fail "on the box's edge"
[ "$(pixel_at $((300 + 15)) $((10 + 30)))" = "100,110,120" ] || fail "where the box was"
[ "$(pixel_at $((300 + 100)) $((10 + 150)))" = "100,110,120" ] || fail "the deleted circle"
[ "$(pixel_at $((300 + 230)) $((10 + 210)))" = "$(brightened 100,110,120)" ] || fail "inside the second box"

# While the button is held, an outline shows what the release will make: a dark line on the
# box's edge with a light one outside it, over the untouched picture; the release takes it away.
hold_drag 550 110 590 150
[ "$(pixel_at 550 130)" = "0,0,0" ] || fail "no dark outline on the box's left edge while dragging"
[ "$(pixel_at 549 130)" = "255,255,255" ] || fail "no light line outside the outline"
[ "$(pixel_at 590 120)" = "0,0,0" ] || fail "the outline does not follow the cursor"
[ "$(pixel_at 570 130)" = "100,110,120" ] || fail "the picture under the outline changed"
person mouseup 1
sleep 0.3
# The drag's black outline goes; the new box's line holds the caret, so the box is outlined in
# blue instead.
[ "$(pixel_at 550 130)" = "0,80,230" ] || fail "the drag outline stayed after the release"
[ "$(pixel_at 570 130)" = "$(brightened 100,110,120)" ] || fail "the dragged box was not made"

# Qt's own texts are German: with all text selected, the code editor's context menu copies
# with "&Kopieren" (an English menu has no "k").
printf 'vorher' | xclip -selection clipboard
click_at 135 110
person key ctrl+a
editor_windows() { xdotool search --onlyvisible --pid "$EDITOR_PID" 2>/dev/null | wc -l; }
before=$(editor_windows)
person mousemove $((CLIENT_X + 135)) $((CLIENT_Y + 110)) click 3
for _ in $(seq 100); do
  [ "$(editor_windows)" -gt "$before" ] && break
  sleep 0.1
done
[ "$(editor_windows)" -gt "$before" ] || fail "no context menu opened"
sleep 0.2
person key k
sleep 0.3
copied=$(xclip -o -selection clipboard 2>/dev/null || true)
[ "$copied" = "$expected
ZonemapGadget_AddArea(#AreaGadget,#AreaID,250,100,40,40)" ] ||
  fail "the German context menu did not copy; the clipboard holds: $copied"

# Ctrl+Y redoes in the code editor, as Ctrl+Shift+Z does: a line typed, undone and redone
# (once, without a window manager). Clicked away from the menu's place: the pointer must move
# for click_at.
if [ -z "$E2E_WM" ]; then
  click_at 140 150
  person key ctrl+End Return
  person type "redo me"
  person key ctrl+z
  sleep 0.2
  person key ctrl+y
  sleep 0.2
  text=$(read_code_editor)
  [ "$(tail -n 1 <<<"$text")" = "redo me" ] || fail "Ctrl+Y did not redo; the editor holds:
$text"
fi

close_editor
echo "1 passed, 0 failed"
