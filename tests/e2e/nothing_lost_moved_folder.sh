#!/usr/bin/env bash
# The learner's folder moves and copies whole: a vocabulary made with "Create New" is named in
# voc.ini at once (a run that then crashes still leaves it named) and by its name in the folder,
# so that the folder moved elsewhere starts on its own vocabulary without a box.
set -u
source "$(dirname "$0")/lib.sh" nothing_lost_moved_folder "$1"

learner_folder 'Složka před'
quiet_start_files "$dir"
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
wait_window 'Dynamic Vocabulary' >/dev/null || fail "F5 opened no vocabulary window"
press_button 'Dynamic Vocabulary' Setup "$app_pid"
setup=$(wait_window 'Vocabulary Setup') || fail "Setup opened no vocabulary setup"
press_button 'Vocabulary Setup' 'Create New' "$app_pid"
dialog=$(wait_window 'Enter new vocabulary file name') || fail "no file dialog"
keys "$dialog" ctrl+a
type_text "$dialog" fresh.voc
keys "$dialog" Return
wait_gone "$dialog" || fail "the file dialog stayed open after Enter"
wait_until 100 test -f "$dir/fresh.voc" || fail "Create New made no fresh.voc"
# voc.ini names it now, by its name in the folder.
printf '\x09fresh.voc' >"$e2e_root/expected"
wait_until 100 sh -c "head -c 10 '$dir/voc.ini' | cmp -s - '$e2e_root/expected'" ||
  fail "voc.ini does not name fresh.voc: $(head -c 40 "$dir/voc.ini" | od -c | head -2)"
# A crash: nothing of the end is written, and the lock of the dead run stays behind.
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null

moved="$e2e_root/Složka po"
mv "$dir" "$moved"
printf 'Vocabulary v0.1\001\002roof\0071\005E\01000\000' >"$moved/fresh.voc"
start_program "$moved"
launcher=$(wait_launcher) || fail "the moved folder gave no launcher; a box said: $(box_text "$(window_id 'Tolvane!')")"
no_box || fail "the moved folder started with a box: $(box_text "$(window_id 'Tolvane!')")"
end_program "$launcher" "$app_pid"
head -c 10 "$moved/voc.ini" | cmp -s - "$e2e_root/expected" || fail "the end changed voc.ini's name"
note ok
