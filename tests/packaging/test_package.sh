#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR with CPack into a temporary folder and checks it:
# its files and fields (dpkg-deb), lintian without errors, the manual page, the desktop entry
# and AppStream metadata, and the editor unpacked from it into a temporary root, started under Xvfb until
# its window shows and closed again with exit code 0. `cmake --install` with the build's own
# prefix goes into a DESTDIR and must give the same files. Nothing is installed into the
# machine's own folders.
# Usage: test_package.sh BUILD_DIR SEND_CLOSE
set -euo pipefail

BUILD=$(realpath "$1")
SEND_CLOSE=$(realpath "$2")
TMP=$(mktemp -d)
XVFB_PID=
EDITOR_PID=
cleanup() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$TMP"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# run LOG COMMAND...: runs a command with its output in LOG, shown only when it fails.
run() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 && return 0
  cat "$log" >&2
  return 1
}

# Every file installed, relative to the prefix: the editor, its manual page and desktop files,
# nothing of the tests, benchmarks, fuzzers or tools.
EXPECTED_FILES="bin/zonemap-editor
share/man/man1/zonemap-editor.1.gz
share/applications/org.example.ZonemapEditor.desktop
share/metainfo/org.example.ZonemapEditor.metainfo.xml
share/icons/hicolor/scalable/apps/zonemap-editor.svg
share/icons/hicolor/16x16/apps/zonemap-editor.png
share/icons/hicolor/22x22/apps/zonemap-editor.png
share/icons/hicolor/24x24/apps/zonemap-editor.png
share/icons/hicolor/32x32/apps/zonemap-editor.png
share/icons/hicolor/48x48/apps/zonemap-editor.png
share/icons/hicolor/64x64/apps/zonemap-editor.png
share/icons/hicolor/128x128/apps/zonemap-editor.png
share/icons/hicolor/256x256/apps/zonemap-editor.png
share/doc/zonemap-editor/copyright
share/doc/zonemap-editor/changelog.gz"

# The packages the editor needs at run time: the libraries it links (found by shlibdeps, so
# each carries a version) and what it loads: Qt's X11 platform plugin, the font, Qt's German
# translations.
LINKED="libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo libpng16-16
  libtiff6 libopenjp2-7"
LOADED="qt6-qpa-plugins fonts-liberation2 qt6-translations-l10n"

# same_files ROOT PREFIX: the regular files under ROOT are exactly EXPECTED_FILES in PREFIX.
same_files() {
  local root=$1 prefix=$2
  diff <(sed "s|^|$prefix/|" <<<"$EXPECTED_FILES" | sort) \
    <(cd "$root" && find . -type f -printf '/%P\n' | sort) >&2
}

# check_manpage ROOT PREFIX: the tree's manual page renders without a warning from man or
# groff (the way lintian renders it) and names the program.
check_manpage() {
  local page=$1$2/share/man/man1/zonemap-editor.1.gz
  [ -f "$page" ] || { fail "no manual page in $1"; return; }
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >"$TMP/man.out" 2>"$TMP/man.err" ||
    fail "man -l $page failed"
  [ ! -s "$TMP/man.err" ] || fail "man -l $page warns: $(cat "$TMP/man.err")"
  LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q '^NAME' || fail "$page has no NAME"
}

# check_metadata ROOT PREFIX: the desktop entry and metadata of an installed tree are valid,
# and the entry names a program and an icon that the tree holds, each PNG at its folder's size.
check_metadata() {
  local root=$1 share=$1$2/share desktop
  desktop=$share/applications/org.example.ZonemapEditor.desktop
  run "$TMP/desktop.log" desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  run "$TMP/appstream.log" appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml ||
    fail "appstreamcli validate in $root"
  run "$TMP/appstream-tree.log" appstreamcli validate-tree --no-net "$root" ||
    fail "appstreamcli validate-tree $root"
  [ -x "$root$2/bin/$(sed -n 's/^Exec=//p' "$desktop")" ] || fail "Exec names no installed program"
  local icon png size
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon '$icon'"
  for png in "$share"/icons/hicolor/*x*/apps/"$icon".png; do
    [ -f "$png" ] || continue
    size=$(basename "$(dirname "$(dirname "$png")")")
    file -b "$png" | grep -q "^PNG image data, ${size%x*} x ${size#*x}," ||
      fail "$png is not $size: $(file -b "$png")"
  done
}

# --- The package ---------------------------------------------------------------------------
run "$TMP/cpack.log" cpack --config "$BUILD/CPackConfig.cmake" -B "$TMP/out" || {
  fail "cpack"
  exit 1
}
DEB=$(echo "$TMP"/out/zonemap-editor_*.deb)
[ -f "$DEB" ] || { fail "no package in $TMP/out"; exit 1; }

diff <(sed 's|^|./usr/|' <<<"$EXPECTED_FILES" | sort) \
  <(dpkg-deb --fsys-tarfile "$DEB" | tar -t | grep -v '/$' | sort) >&2 || fail "package files"

field() { dpkg-deb -f "$DEB" "$1"; }
depends=", $(field Depends),"
for pkg in $LINKED; do
  grep -q ", $pkg (>= [^)]*)," <<<"$depends" || fail "Depends lacks '$pkg (>= version)': $depends"
done
for pkg in $LOADED; do
  grep -q ", $pkg[ ,]" <<<"$depends" || fail "Depends lacks $pkg: $depends"
done
! grep -q -- '-dev[ ,]' <<<"$depends" || fail "Depends names a development package: $depends"
[ "$(field Package)" = zonemap-editor ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
# A summary line and a long description of its own.
[ "$(field Description | sed -n '2,$p' | grep -c '^ [^.]')" -ge 2 ] ||
  fail "Description: $(field Description)"

# One version everywhere: the package, its change log and its AppStream release.
version=$(field Version)
[[ $version =~ ^[0-9]+(\.[0-9]+)+$ ]] || fail "Version: $version"

run "$TMP/lintian.log" lintian --fail-on error --tag-display-limit 0 "$DEB" || fail "lintian errors"
# The tags about manual pages are warnings, which --fail-on error lets through.
! grep -E '(no-manual-page|manpage-|groff-message)' "$TMP/lintian.log" >&2 ||
  fail "lintian on the manual page"

ROOT=$TMP/root
dpkg-deb -x "$DEB" "$ROOT"
zcat "$ROOT/usr/share/doc/zonemap-editor/changelog.gz" | head -n 1 |
  grep -q "^zonemap-editor ($version) " || fail "change log's latest entry is not $version"
grep -q "<release version=\"$version\"" "$ROOT"/usr/share/metainfo/*.metainfo.xml ||
  fail "AppStream metadata has no release $version"
check_metadata "$ROOT" /usr
check_manpage "$ROOT" /usr

# --- The unpacked editor, started under Xvfb and closed ----------------------------------------
export XDG_RUNTIME_DIR=$TMP/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkfifo "$TMP/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$TMP/displayfd" 2>/dev/null &
XVFB_PID=$!
read -r -t 20 number <"$TMP/displayfd" || { fail "Xvfb did not start"; exit 1; }
export DISPLAY=:$number
mkdir "$TMP/work"
(cd "$TMP/work" && exec "$ROOT/usr/bin/zonemap-editor") >"$TMP/editor.out" 2>&1 &
EDITOR_PID=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Zonemap Editor$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -n "$window" ]; then
  "$SEND_CLOSE" "$window"
  status=0
  wait "$EDITOR_PID" || status=$?
  EDITOR_PID=
  [ "$status" -eq 0 ] || fail "unpacked editor exited with $status"
else
  fail "the unpacked editor showed no window"
fi
[ ! -s "$TMP/editor.out" ] || fail "unpacked editor printed: $(cat "$TMP/editor.out")"

# --- cmake --install, with the build's prefix, into a DESTDIR ----------------------------------
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
DESTDIR=$TMP/destdir run "$TMP/install.log" cmake --install "$BUILD" || fail "cmake --install"
same_files "$TMP/destdir" "$prefix" || fail "files from cmake --install into $prefix"
check_metadata "$TMP/destdir" "$prefix"
check_manpage "$TMP/destdir" "$prefix"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "package $(basename "$DEB"): files, fields, lintian, manual page, metadata, unpacked editor: all pass"
