#!/usr/bin/env bash
# Started where no window can open, the editor says so in one line and ends with exit code 1:
# without DISPLAY and a Wayland compositor, and with DISPLAY and WAYLAND_DISPLAY naming none
# that answers; in place of Qt's paragraph and abort.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"

expect_one_line() {
  local status=0
  (cd "$E2E_TMP/work" && exec env -u QT_QPA_PLATFORM "$@" "$EDITOR_BIN") \
    >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
  [ "$status" -eq 1 ] || fail "exit code $status with $*"
  [ ! -s "$E2E_TMP/out" ] || fail "printed on stdout with $*: $(cat "$E2E_TMP/out")"
  [ "$(wc -l <"$E2E_TMP/err")" -eq 1 ] && grep -q "Kein Bildschirm erreichbar" "$E2E_TMP/err" ||
    fail "printed with $*: $(cat "$E2E_TMP/err")"
}

expect_one_line -u DISPLAY -u WAYLAND_DISPLAY
expect_one_line DISPLAY="$(unused_display)" WAYLAND_DISPLAY=wayland-none
echo "1 passed, 0 failed"
