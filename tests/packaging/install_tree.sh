#!/usr/bin/env bash
# `cmake --install` into a temporary root with DESTDIR, as a packager does: the tree holds the
# program, its desktop entry, MIME type, icon, metainfo, manual page and documents and nothing
# else; the installed program answers --version with no display; the desktop entry and the
# metainfo pass their validators without a warning; the MIME type tells a vocabulary by its
# name and by its first bytes; the copyright file gives the licence. Another prefix moves
# everything with it.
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

for tool in desktop-file-validate appstreamcli update-mime-database; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

install_into "$root/usr-tree" /usr
tree=$root/usr-tree
expected="usr/bin/tolvane
usr/share/applications/$app_id.desktop
usr/share/doc/tolvane/changelog.gz
usr/share/doc/tolvane/copyright
usr/share/icons/hicolor/scalable/apps/$app_id.svg
usr/share/man/man1/tolvane.1.gz
usr/share/metainfo/$app_id.metainfo.xml
usr/share/mime/packages/$app_id.xml"
found=$(cd "$tree" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "the installed tree differs:
$(diff <(echo "$expected") <(echo "$found"))"

[ -x "$tree/usr/bin/tolvane" ] || fail "the program is not executable"
for file in $(cd "$tree" && find . -type f ! -path ./usr/bin/tolvane); do
  [ "$(stat -c %a "$tree/$file")" = 644 ] || fail "$file is installed with mode $(stat -c %a "$tree/$file")"
done
# The icon is the very drawing the launcher shows (compiled into the program from this file).
cmp -s "$tree/usr/share/icons/hicolor/scalable/apps/$app_id.svg" "$source_dir/data/icons/tolvane.svg" ||
  fail "the installed icon is not data/icons/tolvane.svg"
gzip -t "$tree/usr/share/man/man1/tolvane.1.gz" "$tree/usr/share/doc/tolvane/changelog.gz" ||
  fail "a compressed document is broken"
# The example lists built into the program come from FreeDict: their source and licence go along.
grep -qx 'Files: data/examples/eng-spa.tsv data/examples/eng-ces.tsv' "$tree/usr/share/doc/tolvane/copyright" &&
  grep -q 'From FreeDict' "$tree/usr/share/doc/tolvane/copyright" &&
  grep -qx 'License: GPL-2+' "$tree/usr/share/doc/tolvane/copyright" ||
  fail "the copyright file does not name the example lists' source and licence"

# The entry starts the installed program by the name the menu finds on PATH, with a file a
# file manager opens in it, and the icon of the application's id.
desktop=$tree/usr/share/applications/$app_id.desktop
grep -qx 'Exec=tolvane %f' "$desktop" || fail "the entry does not run tolvane with the file"
grep -qx "Icon=$app_id" "$desktop" || fail "the entry does not show the icon $app_id"
grep -qx 'Categories=Education;Languages;Qt;' "$desktop" || fail "the entry's categories are wrong"
grep -qx 'MimeType=application/x-tolvane-vocabulary;application/x-kvtml;text/csv;text/tab-separated-values;' \
  "$desktop" || fail "the entry does not declare the vocabulary and the types it imports"
metainfo=$tree/usr/share/metainfo/$app_id.metainfo.xml
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not name the desktop entry"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "the metainfo does not give the licence"
! grep -q '<url\|<screenshot' "$metainfo" || fail "the metainfo gives an address the project does not publish"

# The licence, in the machine-readable form Debian reads.
copyright=$tree/usr/share/doc/tolvane/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
  grep -qx 'License: GPL-3+' "$copyright" &&
  grep -q 'either version 3 of the License, or' "$copyright" ||
  fail "the copyright file does not release Tolvane under the GPL, version 3 or later"
cmp -s "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 ||
  fail "LICENSE is not the text of the GPL, version 3"

# The MIME type, as a desktop reads it: a database made from the installed package beside the
# system's types. A vocabulary is known by its name and by its header alone; a Creative Voice
# sound, which shares the name *.voc, stays a sound.
mime=$root/mime-data
mkdir -p "$mime/mime/packages"
cp "$tree/usr/share/mime/packages/$app_id.xml" /usr/share/mime/packages/freedesktop.org.xml \
  "$mime/mime/packages/" || fail "cannot copy the MIME packages"
report=$(update-mime-database "$mime/mime" 2>&1 | grep -v -e "is not in the search path" \
  -e "^set by the XDG" -e "^environment variables" -e "^be able to find" -e "^directories currently" \
  -e "^- /" -e '^$')
[ -z "$report" ] || fail "update-mime-database: $report"
guessed=$(XDG_DATA_DIRS=$mime XDG_DATA_HOME=$root/no-data /usr/bin/python3 - 2>/dev/null <<'PYTHON'
from gi.repository import Gio
for name, data in [("words.voc", b"Vocabulary v0.1\x01house"), ("words.voc", b"Vocabulary u0.1\x01"),
                   ("words.bin", b"Vocabulary v0.1\x01house"), ("sound.voc", b"Creative Voice File\x1a")]:
    print(Gio.content_type_guess(name, data)[0])
PYTHON
)
[ "$guessed" = "application/x-tolvane-vocabulary
application/x-tolvane-vocabulary
application/x-tolvane-vocabulary
audio/x-voc" ] || fail "the MIME database told the files as: $(echo $guessed)"
version=$("$tree/usr/bin/tolvane" --version 2>/dev/null)
grep -q "<release version=\"${version#Tolvane }\"" "$metainfo" ||
  fail "the metainfo has no release of the program's version \"$version\""

# The manual page names every option the program knows.
manual=$(zcat "$tree/usr/share/man/man1/tolvane.1.gz" | sed 's/\\-/-/g')
for option in $("$tree/usr/bin/tolvane" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$manual" || fail "the manual page does not name $option"
done

# Installed anywhere: --version needs neither a display nor a writable folder.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$tree/usr/bin/tolvane" --version 2>&1)
[ $? = 0 ] && [[ "$out" =~ ^Tolvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "the installed program's --version said \"$out\""

install_into "$root/opt-tree" /opt/tolvane
[ -x "$root/opt-tree/opt/tolvane/bin/tolvane" ] &&
  [ -f "$root/opt-tree/opt/tolvane/share/applications/$app_id.desktop" ] ||
  fail "an install with the prefix /opt/tolvane put the files elsewhere"

report=$(desktop-file-validate "$desktop" 2>&1)
[ $? = 0 ] && [ -z "$report" ] || fail "desktop-file-validate: $report"
# Not even an information: a remark is a warning on the next version of the validator.
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
! grep -q '^[EWI]:' <<<"$report" || fail "appstreamcli validate: $report"
echo "$name: the tree under DESTDIR holds the program, its entry, MIME type, icon, metainfo, licence and documents; both validators pass"
