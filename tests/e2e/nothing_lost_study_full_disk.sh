#!/usr/bin/env bash
# The Study window's save on a full disk: one word studied (its answer and schedule saved), then
# the disk is full. Esc cannot save the vocabulary: the usual box, and the window stays open
# saying so, the file as it was. Ending Tolvane tries again, and asks whether to end all the
# same; Yes ends it with the vocabulary untouched. The disk is the write-budget shim of the fault
# tests, preloaded into the program.
set -u
source "$(dirname "$0")/lib.sh" study_full_disk "$1"
shim="$(dirname "$1")/tests/faults/libwrite_budget.so"
[ -f "$shim" ] || fail "the write-budget shim is not built: $shim"

learner_folder
quiet_start_files "$dir"
# The vocabulary in a folder of its own, so that the shim counts its files only.
voc_ini "$dir/voc.ini" Words/words.voc English German 1
words="$dir/Words"
mkdir "$words" && rm "$dir/words.voc"
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0042\000\001\002Haus\0072\005G\01000\0041\000' \
  >"$words/words.voc"
cp "$words/words.voc" "$e2e_root/words.before"

# Room for the answer's two saves (the history's 30 bytes, the schedule's 209: the memory
# model's 189 and a word's 20) and no more.
start_program "$dir" env LD_PRELOAD="$shim" FAULT_DIR="$words" FAULT_WRITE_BUDGET=239 \
  FAULT_REPORT="$e2e_root/shim.report" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
keys "$vocab" ctrl+l
study=$(wait_window Study) || fail "Ctrl+L opened no Study window"
keys "$study" ctrl+1 space 3
wait_until 50 eval '[ "$(stat -c %s "$words/words.voc.history" 2>/dev/null)" = 30 ]' ||
  fail "the answer was not kept"
no_box || fail "a box while the disk had room"

keys "$study" Escape
expect_box 'Voc. file can'"'"'t be created'
sleep 0.3
[ -n "$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Study$' 2>/dev/null)" ] ||
  fail "the Study window closed although its words were not saved"
labels=$(window_labels Study "$app_pid")
grep -q 'was not saved, so this window stays open' <<<"$labels" ||
  fail "the window does not say why it stays: $labels"
cmp -s "$words/words.voc" "$e2e_root/words.before" || fail "the failed save changed the vocabulary"

# Ending Tolvane: the window tries again, then the learner decides: No keeps Tolvane and the
# window, Yes ends it.
question='The vocabulary could not be saved after studying. End Tolvane all the same, and lose the scores of the answers since it was last saved?'
keys "$launcher" Escape
expect_box 'Voc. file can'"'"'t be created'
expect_box "$question" n
sleep 0.3
kill -0 "$app_pid" 2>/dev/null || fail "No ended Tolvane"
[ -n "$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Study$' 2>/dev/null)" ] ||
  fail "No closed the Study window"
keys "$launcher" Escape
expect_box 'Voc. file can'"'"'t be created'
expect_box "$question" y
expect_box 'Your score have hanged!, do you want to save changes?' n
wait_exit "$app_pid"
cmp -s "$words/words.voc" "$e2e_root/words.before" || fail "the end changed the vocabulary"
grep -Eq 'refused [1-9]' "$e2e_root/shim.report" 2>/dev/null ||
  fail "the shim refused no write: $(cat "$e2e_root/shim.report" 2>/dev/null)"
summary "full disk in the Study window" "words.voc" \
  "the save at closing the window, at an end refused, and at the end" 3 3 0
note "ok"
