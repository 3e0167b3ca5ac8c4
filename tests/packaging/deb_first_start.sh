#!/usr/bin/env bash
# The Debian package as a learner meets it: unpacked (dpkg-deb -x) into a temporary root whose
# program folder cannot be written, started from the home folder as the desktop entry starts
# it, under Xvfb with a temporary HOME. The first start shows the same five boxes as a portable
# copy, and every file the learner's work makes is in $HOME/Tolvane: nothing beside the
# installed program, nothing else in the home folder (a file dialog's state neither). TOLVANE_HOME moves the folder, also to
# a name outside the code page; one that cannot be a folder is reported, and nothing starts.
set -u
build=$(readlink -f "$1")
source "$(dirname "$0")/../e2e/lib.sh" deb_first_start "$build/tolvane"

debs=("$build"/package/tolvane_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $build/package (the test packaging_deb_build makes it)"
root=$e2e_root/root
dpkg-deb -x "${debs[0]}" "$root" || fail "dpkg-deb -x failed"
program=$root/usr/bin/tolvane
chmod -R a-w "$root/usr"
(cd "$root" && find . | LC_ALL=C sort) >"$e2e_root/tree.before"

# Root writes into any folder: the program then runs without the capabilities that allow it,
# as an ordinary user would.
wrapper=()
[ "$(id -u)" = 0 ] &&
  wrapper=(setpriv --bounding-set=-dac_override,-dac_read_search,-fowner
    --inh-caps=-dac_override,-dac_read_search,-fowner --)
"${wrapper[@]}" test -w "$root/usr/bin" &&
  { echo "deb_first_start: SKIPPED: the unpacked program's folder cannot be made unwritable here"; exit 77; }

export HOME=$e2e_root/home
mkdir -p "$HOME"

# --- The first start: the desktop entry's working directory is the home folder --------------
start_program_from "$HOME" "$program" "${wrapper[@]}"
expect_first_start_boxes
wait_window 'Dynamic Vocabulary' >/dev/null || fail "the vocabulary window did not open on start"
launcher=$(wait_launcher) || fail "no launcher window"
# The notebook's file is one of those kept beside the program.
keys "$launcher" F7
id=$(wait_box) || fail "the first opening of the notebook reported no missing file"
text=$(box_text "$id")
[[ "$text" == *"\"$HOME/Tolvane/notebook.txt\""* ]] ||
  fail "the notebook looked for its file elsewhere: \"$text\""
answer_box "$id"
notebook=$(wait_window 'Notebook') || fail "F7 opened no notebook"
type_text "$notebook" 'Lesson 5'
keys "$notebook" Escape
wait_gone "$notebook" || fail "Esc did not close the notebook"
end_program "$launcher" "$app_pid"

home=$HOME/Tolvane
[ -d "$home" ] || fail "no $home after the first start"
for file in voc.ini langset.cfg dovaziva.dat notebook.txt; do
  [ -f "$home/$file" ] || fail "$file is not in \$HOME/Tolvane: $(ls -A "$home")"
done
[ "$(stat -c %s "$home/voc.ini")" = 289 ] && [ "$(stat -c %s "$home/langset.cfg")" = 344 ] ||
  fail "voc.ini or langset.cfg has the wrong size"
[ "$(cat "$home/notebook.txt")" = 'Lesson 5' ] || fail "notebook.txt holds \"$(cat "$home/notebook.txt")\""
[ ! -e "$home/.tolvane.lock" ] || fail "the lock was left behind"
loose=$(cd "$HOME" && find . -mindepth 1 -maxdepth 1 ! -name Tolvane ! -name '.*')
[ -z "$loose" ] || fail "files loose in the home folder: $loose"
(cd "$root" && find . | LC_ALL=C sort) | cmp -s - "$e2e_root/tree.before" ||
  fail "something was written beside the installed program"
# Nothing of a portable copy: the home folder (the working directory) holds none of the files.
for file in voc.ini langset.cfg setup.ini dovaziva.dat notebook.txt; do
  [ ! -e "$HOME/$file" ] || fail "$file was written into the home folder"
done

# --- The second start finds them: of the first start's boxes only those of the files that
# the learner has not made yet (no vocabulary chosen, no launcher setup) -------------------
start_program_from "$HOME" "$program" "${wrapper[@]}"
expect_box 'Vocabulary file not exist'
expect_box 'Setup file not found'
vocab=$(wait_window 'Dynamic Vocabulary') || fail "the second start opened no vocabulary window"
launcher=$(wait_launcher) || fail "the second start showed no launcher: $(visible_windows)"
# A file dialog, opened and closed: the toolkit keeps its state in the learner's folder too.
keys "$vocab" ctrl+i
chooser=$(wait_window 'Import words') || fail "Ctrl+I opened no file dialog; visible: $(visible_windows)"
keys "$chooser" Escape
wait_gone "$chooser" || fail "Esc did not close the file dialog"
end_program "$launcher" "$app_pid"
[ "$(cat "$home/notebook.txt")" = 'Lesson 5' ] || fail "the second start lost the notebook"
# Nothing at all outside $HOME/Tolvane, hidden files and folders (~/.config) included.
outside=$(cd "$HOME" && find . -mindepth 1 ! -path ./Tolvane ! -path './Tolvane/*')
[ -z "$outside" ] || fail "written outside \$HOME/Tolvane: $outside"

# --- TOLVANE_HOME, made at the start, named outside the code page ------------------------
other="$e2e_root/Slovíčka 単語 😀"
TOLVANE_HOME=$other start_program_from "$HOME" "$program" "${wrapper[@]}"
expect_first_start_boxes
# The vocabulary window opens after the launcher and takes the focus: the Esc that ends the
# program waits for it, or the window would take the Esc (so in every start here).
wait_window 'Dynamic Vocabulary' >/dev/null || fail "the vocabulary window did not open in TOLVANE_HOME"
launcher=$(wait_launcher) || fail "no launcher in TOLVANE_HOME"
end_program "$launcher" "$app_pid"
[ -f "$other/voc.ini" ] && [ -f "$other/dovaziva.dat" ] && [ -f "$other/langset.cfg" ] ||
  fail "the files are not in TOLVANE_HOME: $(ls -A "$other" 2>&1)"

# --- A TOLVANE_HOME that is a file: said, and nothing starts ----------------------------
printf 'not a folder' >"$e2e_root/plain-file"
TOLVANE_HOME=$e2e_root/plain-file start_program_from "$HOME" "$program" "${wrapper[@]}"
expect_box "Tolvane cannot keep its files in the folder:
$e2e_root/plain-file
Not a folder"
wait_exit "$app_pid"
[ "$app_status" = 1 ] || fail "a start without a folder ended with $app_status"
[ "$(cat "$e2e_root/plain-file")" = 'not a folder' ] || fail "the file named by TOLVANE_HOME changed"

echo "deb_first_start: the unpacked package started from the home folder kept every file in \$HOME/Tolvane (or TOLVANE_HOME) and nothing beside itself"
