#!/usr/bin/env bash
# A save keeps the group and the mode the learner gave each file: the vocabulary (Add), the
# task file (a task added), the notebook (OK) and the settings (written at the end). A save
# replaces the file, so a hard link to it keeps the old bytes, as the README says. Leftovers of
# a killed save are removed at the next start. A symbolic link is followed and stays.
set -u
source "$(dirname "$0")/lib.sh" saves "$1"

learner_folder
quiet_start_files "$dir"
# voc.ini is a link into a folder of settings.
mkdir "$dir/settings" && mv "$dir/voc.ini" "$dir/settings/voc.ini" && ln -s settings/voc.ini "$dir/voc.ini"
# File | group | mode: groups other than the learner's own, modes other than the default.
cases='words.voc|users|640
dovaziva.dat|staff|660
notebook.txt|audio|600
voc.ini|users|604
langset.cfg|staff|664'
while IFS='|' read -r file group mode; do
  chgrp "$group" "$dir/$file" && chmod "$mode" "$dir/$file" || fail "cannot give $file group $group and mode $mode"
done <<<"$cases"
ln "$dir/words.voc" "$e2e_root/words-link.voc" || fail "no hard link"
cp "$dir/words.voc" "$e2e_root/words.before"
printf 'stale' >"$dir/.words.voc.tolvane-save-AbC123"
printf 'stale' >"$dir/.notebook.txt.tolvane-save-xYz789"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
leftovers=$(cd "$dir" && ls -A | grep 'tolvane-save-')
[ -z "$leftovers" ] || fail "leftovers of killed saves are still there: $leftovers"

# The vocabulary: a word added.
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
add_in_word_entry "$vocab" house
printf 'Vocabulary v0.1\001\002house\0071\005E\01000' >"$e2e_root/words.expected"
wait_until 100 cmp -s "$dir/words.voc" "$e2e_root/words.expected" || fail "the Add did not save words.voc"
keys "$entry" Escape
keys "$vocab" Escape
wait_gone "$vocab" || fail "Esc did not close the vocabulary window"

# The task file: a task added.
add_lesson_task "$launcher"
wait_until 100 eval '[ "$(stat -c %s "$dir/dovaziva.dat")" = 56 ]' || fail "the task was not saved"
keys "$add" Escape

# The notebook: left with OK.
keys "$launcher" F7
notebook=$(wait_window 'Notebook') || fail "F7 opened no notebook"
type_text "$notebook" 'Lekce'
press_button Notebook OK "$app_pid"
wait_gone "$notebook" || fail "OK did not close the notebook"
printf 'Lekce' >"$e2e_root/notes.expected"
cmp -s "$dir/notebook.txt" "$e2e_root/notes.expected" || fail "the notebook was not saved"

# The settings are written at the end.
end_program "$launcher" "$app_pid"
[ "$(stat -L -c %s "$dir/voc.ini")" = 289 ] && [ "$(stat -c %s "$dir/langset.cfg")" = 344 ] ||
  fail "the settings were not written at the end"

[ -L "$dir/voc.ini" ] && [ "$(readlink "$dir/voc.ini")" = settings/voc.ini ] ||
  fail "the link voc.ini was replaced by a file"

runs=0 kept=0
while IFS='|' read -r file group mode; do
  runs=$((runs + 1))
  got=$(stat -L -c "%G|%a" "$dir/$file")
  [ "$got" = "$group|$mode" ] || fail "$file was saved with group|mode $got, it had $group|$mode"
  kept=$((kept + 1))
done <<<"$cases"

# The hard link still names the old file; words.voc is a new one.
cmp -s "$e2e_root/words-link.voc" "$e2e_root/words.before" || fail "the hard link does not hold the old bytes"
[ "$(stat -c %i "$e2e_root/words-link.voc")" != "$(stat -c %i "$dir/words.voc")" ] ||
  fail "words.voc was written in place, not replaced"
leftovers=$(cd "$dir" && ls -A | grep 'tolvane-save-')
[ -z "$leftovers" ] || fail "the saves left temporary files: $leftovers"

summary "group and mode of saved files" "words.voc, dovaziva.dat, notebook.txt, voc.ini, langset.cfg" \
  "each file given another group and mode, then saved by Add, a task, OK and the end; a hard link; stale save files" \
  "$runs" "$kept" "$runs"
