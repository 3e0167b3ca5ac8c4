#!/usr/bin/env bash
# The task list's undo as the learner uses it: a task added through its dialog, then Ctrl+Z in
# the task list takes it back and saves at once; Ctrl+Shift+Z adds it again.
set -u
source "$(dirname "$0")/lib.sh" task_undo "$1"

learner_folder
quiet_start_files "$dir"
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"

add_lesson_task "$launcher"
wait_until 100 eval '[ "$(stat -c %s "$dir/dovaziva.dat")" = 56 ]' || fail "the task was not saved"
cp "$dir/dovaziva.dat" "$e2e_root/with-task.dat"
keys "$add" Escape
wait_gone "$add" || fail "Esc did not close the task dialog"

list=$(wait_window 'Zuzuvavu') || fail "no task list"
keys "$list" ctrl+z
wait_until 100 eval '[ "$(stat -c %s "$dir/dovaziva.dat")" = 0 ]' || fail "Ctrl+Z did not take the task back"
keys "$list" ctrl+shift+z
wait_until 100 cmp -s "$dir/dovaziva.dat" "$e2e_root/with-task.dat" || fail "Ctrl+Shift+Z did not add the task again"
keys "$list" ctrl+z
wait_until 100 eval '[ "$(stat -c %s "$dir/dovaziva.dat")" = 0 ]' || fail "the second Ctrl+Z did not take it back"
keys "$list" Escape
end_program "$launcher" "$app_pid"
[ "$(stat -c %s "$dir/dovaziva.dat")" = 0 ] || fail "the program's end brought the task back"
note "a task added, taken back, added again and taken back: the file followed each key"
