#!/usr/bin/env bash
# `cmake --install` into a temporary root with DESTDIR, as a packager does: the tree holds the
# program, its desktop entry, icon, metainfo, manual page and documents and nothing else; the
# installed program answers --version with no display; the desktop entry and the metainfo pass
# their validators. Another prefix moves everything with it.
set -u
build=$(readlink -f "$1")
app_id=$2
source_dir=$(readlink -f "$(dirname "$0")/../..")
name=install_tree
fail() {
  echo "$name: FAIL: $*"
  exit 1
}
root=$(mktemp -d /tmp/tolvane-install.XXXXXX) || fail "no temporary folder"
trap 'rm -rf "$root"' EXIT

install_into() {  # destdir prefix
  DESTDIR=$1 cmake --install "$build" --prefix "$2" >"$root/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$root/install.log")"
}

install_into "$root/usr-tree" /usr
tree=$root/usr-tree
expected="usr/bin/tolvane
usr/share/applications/tolvane.desktop
usr/share/doc/tolvane/changelog.gz
usr/share/doc/tolvane/copyright
usr/share/icons/hicolor/scalable/apps/tolvane.svg
usr/share/man/man1/tolvane.1.gz
usr/share/metainfo/$app_id.metainfo.xml"
found=$(cd "$tree" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "the installed tree differs:
$(diff <(echo "$expected") <(echo "$found"))"

[ -x "$tree/usr/bin/tolvane" ] || fail "the program is not executable"
for file in $(cd "$tree" && find . -type f ! -path ./usr/bin/tolvane); do
  [ "$(stat -c %a "$tree/$file")" = 644 ] || fail "$file is installed with mode $(stat -c %a "$tree/$file")"
done
# The icon is the very drawing the launcher shows (compiled into the program from this file).
cmp -s "$tree/usr/share/icons/hicolor/scalable/apps/tolvane.svg" "$source_dir/data/icons/tolvane.svg" ||
  fail "the installed icon is not data/icons/tolvane.svg"
gzip -t "$tree/usr/share/man/man1/tolvane.1.gz" "$tree/usr/share/doc/tolvane/changelog.gz" ||
  fail "a compressed document is broken"
# The example lists built into the program come from FreeDict: their source and licence go along.
grep -q 'Source: FreeDict' "$tree/usr/share/doc/tolvane/copyright" &&
  grep -q 'License: GPL-2+' "$tree/usr/share/doc/tolvane/copyright" ||
  fail "the copyright file does not name the example lists' source and licence"

# The entry starts the installed program by the name the menu finds on PATH, with its icon.
desktop=$tree/usr/share/applications/tolvane.desktop
grep -qx 'Exec=tolvane' "$desktop" || fail "the entry does not run tolvane"
grep -qx 'Icon=tolvane' "$desktop" || fail "the entry does not show the icon tolvane"
grep -qx 'Categories=Education;Languages;Qt;' "$desktop" || fail "the entry's categories are wrong"
metainfo=$tree/usr/share/metainfo/$app_id.metainfo.xml
grep -q "<launchable type=\"desktop-id\">tolvane.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not name the desktop entry"
version=$("$tree/usr/bin/tolvane" --version 2>/dev/null)
grep -q "<release version=\"${version#Tolvane }\"" "$metainfo" ||
  fail "the metainfo has no release of the program's version \"$version\""

# Installed anywhere: --version needs neither a display nor a writable folder.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$tree/usr/bin/tolvane" --version 2>&1)
[ $? = 0 ] && [[ "$out" =~ ^Tolvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "the installed program's --version said \"$out\""

install_into "$root/opt-tree" /opt/tolvane
[ -x "$root/opt-tree/opt/tolvane/bin/tolvane" ] &&
  [ -f "$root/opt-tree/opt/tolvane/share/applications/tolvane.desktop" ] ||
  fail "an install with the prefix /opt/tolvane put the files elsewhere"

skipped=""
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$desktop" 2>&1)
  [ $? = 0 ] && [ -z "$report" ] || fail "desktop-file-validate: $report"
else
  skipped="$skipped desktop-file-validate (package desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
  # --no-net: the screenshot's address is checked for its form, not fetched.
  report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
else
  skipped="$skipped appstreamcli (package appstream)"
fi
if [ -n "$skipped" ]; then
  echo "$name: SKIPPED: the tree is right, but these validators are not installed:$skipped;" \
    "scripts/install-deps installs them"
  exit 77
fi
echo "$name: the tree under DESTDIR holds the program, its entry, icon, metainfo and documents; both validators pass"
