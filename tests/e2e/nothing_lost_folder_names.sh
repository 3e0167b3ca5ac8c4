#!/usr/bin/env bash
# The program in a folder named outside the code page (Cyrillic and CJK): the first start
# writes its files there, a task added is written to dovaziva.dat there, the notebook left with
# OK writes notebook.txt there, and the next start reads both back.
set -u
source "$(dirname "$0")/lib.sh" folder_names "$1"

learner_folder 'Учебник 学習'
keyboard_for Zkouška
start_program "$dir"
expect_first_start_boxes
wait_window 'Dynamic Vocabulary' >/dev/null || fail "the vocabulary window did not open on start"
launcher=$(wait_launcher) || fail "no launcher"
[ -f "$dir/dovaziva.dat" ] && [ ! -s "$dir/dovaziva.dat" ] || fail "no empty dovaziva.dat in the folder"

# A task, warned 2 days before.
add_lesson_task "$launcher"
{
  printf '\010Lesson 5'
  head -c 35 /dev/zero
  printf '\000\000\000\000\240\325\361\100\002\000\000\000'
} >"$e2e_root/task.expected"
wait_until 100 cmp -s "$dir/dovaziva.dat" "$e2e_root/task.expected" ||
  fail "dovaziva.dat holds $(od -v -An -tx1 "$dir/dovaziva.dat" 2>&1 | tr -s ' \n' ' ')"
written=1
keys "$add" Escape
wait_gone "$add" || fail "Esc did not close the task dialog"

# The notebook: its first opening reports the missing file, then the text is kept on OK.
keys "$launcher" F7
id=$(wait_box) || fail "the first opening of the notebook reported no missing file"
answer_box "$id"
notebook=$(wait_window 'Notebook') || fail "F7 opened no notebook"
type_text "$notebook" 'Zkouška'
press_button Notebook OK "$app_pid"
wait_gone "$notebook" || fail "OK did not close the notebook"
printf 'Zkou\232ka' >"$e2e_root/notes.expected"
wait_until 100 cmp -s "$dir/notebook.txt" "$e2e_root/notes.expected" ||
  fail "notebook.txt holds $(od -v -An -c "$dir/notebook.txt" 2>&1 | tr -s ' \n' ' ')"
written=$((written + 1))
end_program "$launcher" "$app_pid"

# The next start reads both back from the folder.
start_program "$dir"
expect_box 'Vocabulary file not exist'
expect_box 'Setup file not found'
# The vocabulary window opens after the launcher and takes the focus from it.
wait_window 'Dynamic Vocabulary' >/dev/null || fail "no vocabulary window at the second start"
launcher=$(wait_launcher) || fail "no launcher at the second start"
keys "$launcher" F6
wait_window 'Zuzuvavu' >/dev/null || fail "F6 opened no task list at the second start"
wait_until 100 eval 'window_lists Zuzuvavu '"$app_pid"' | grep -q "Lesson 5"' ||
  fail "the task list after a restart is: $(window_lists Zuzuvavu "$app_pid" | tr '\n' '/')"
keys "$launcher" F7
notebook=$(wait_window 'Notebook') || fail "F7 opened no notebook at the second start"
# Esc saves what the memo holds: the text read back, unless the reading failed (a box then
# blocks the notebook and it does not close).
keys "$notebook" Escape
wait_gone "$notebook" || fail "the notebook did not close on Esc: $(no_box || box_text "$(window_id 'Tolvane!')")"
cmp -s "$dir/notebook.txt" "$e2e_root/notes.expected" || fail "the notebook was not read back"
kept=1
end_program "$launcher" "$app_pid"
cmp -s "$dir/dovaziva.dat" "$e2e_root/task.expected" || fail "dovaziva.dat changed at the second run"
kept=$((kept + 1))

summary "program folder outside the code page" "dovaziva.dat, notebook.txt" \
  "first start, a task added, notes kept with OK, a restart, in \"Учебник 学習\"" 2 "$kept" "$written"
