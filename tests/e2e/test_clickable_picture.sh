#!/usr/bin/env bash
# The lines in a program of one's own: two boxes drawn in the editor with the gadget name
# kPicture and the area ID kDoor, the lines copied out through the clipboard and pasted into
# the example's marked place with a constant for kDoor, the example built against the picture
# control installed under a temporary prefix and run on the same picture: its areas are
# brightened where the boxes are, and each click prints the area under it.
# Usage: test_clickable_picture.sh EDITOR SEND_CLOSE BUILD_DIR EXAMPLE_DIR
EDITOR_BIN=$1
SEND_CLOSE=$2
BUILD=$(realpath "$3")
EXAMPLE=$(realpath "$4")
source "$(dirname "$0")/lib.sh"

start_display
convert -size 400x300 xc:'rgb(100,110,120)' "$E2E_TMP/images/grey.png" 2>/dev/null ||
  fail "convert"
start_editor
load_picture grey.png kPicture
click_at 170 245  # the "Area ID" field
person key ctrl+a
person type --delay 20 kDoor
# Picture coordinates are client coordinates minus (300, 10).
drag 310 30 360 80    # box (10, 20), 50 x 50
drag 500 160 600 260  # box (200, 150), 100 x 100
lines=$(read_code_editor)
[ "$lines" = 'ZonemapGadget_AddArea(kPicture,kDoor,10,20,50,50)
ZonemapGadget_AddArea(kPicture,kDoor,200,150,100,100)' ] || fail "code editor holds:
$lines"
close_editor

# The lines as they stand, with the constant before them, in the marked place.
cp -r "$EXAMPLE" "$E2E_TMP/example"
marked=$(grep -c -e '^ *// Lines from Zonemap Editor:$' -e '^ *// End of lines\.$' \
  "$E2E_TMP/example/main.cpp" || true)
[ "$marked" = 2 ] || fail "the example's main.cpp has no one marked place"
printf 'constexpr int kDoor = 7;\n%s\n' "$lines" >"$E2E_TMP/pasted"
sed -i "\\|// Lines from Zonemap Editor:|r $E2E_TMP/pasted" "$E2E_TMP/example/main.cpp"

# Built against the installed control only.
log=$E2E_TMP/example.log
{
  cmake --install "$BUILD" --prefix "$E2E_TMP/prefix" --component dev &&
    cmake -S "$E2E_TMP/example" -B "$E2E_TMP/example-build" -G Ninja \
      -DCMAKE_PREFIX_PATH="$E2E_TMP/prefix" &&
    cmake --build "$E2E_TMP/example-build"
} >"$log" 2>&1 || fail "the example with the lines did not build:
$(cat "$log")"

# The example in place of the editor for the helpers: what it prints on standard error goes
# where the editor's would, and must stay empty.
(cd "$E2E_TMP/images" && exec "$E2E_TMP/example-build/clickable-picture" grey.png) \
  >"$E2E_TMP/clicks.out" 2>"$E2E_TMP/editor.out" &
EDITOR_PID=$!
WINDOW=$(wait_window "Clickable picture")
read -r CLIENT_X CLIENT_Y _ < <(client_geometry "$WINDOW")
# Shown once the first box's inside is drawn brightened.
for _ in $(seq 50); do
  [ "$(pixel_at 30 40)" = "$(brightened 100,110,120)" ] && break
  sleep 0.1
done

# The picture is at the window's top left, brightened by the tint step strictly inside each box.
bright=$(brightened 100,110,120)
for point in "11 21 $bright" "59 69 $bright" "250 200 $bright" \
  "10 40 100,110,120" "60 40 100,110,120" "200 200 100,110,120" "300 200 100,110,120" \
  "150 100 100,110,120" "399 299 100,110,120"; do
  read -r x y colour <<<"$point"
  [ "$(pixel_at "$x" "$y")" = "$colour" ] || fail "pixel ($x, $y) is $(pixel_at "$x" "$y"), not $colour"
done

click_at 250 200  # inside the second box
click_at 150 100  # on the picture, in no box
click_at 600 500  # beside the picture
close_editor
[ "$(cat "$E2E_TMP/clicks.out")" = 'area 1 id 7
none
none' ] || fail "the example printed:
$(cat "$E2E_TMP/clicks.out")"
echo "1 passed, 0 failed"
