#!/usr/bin/env bash
# Another writer (a second copy elsewhere, a sync tool) that changes one of the learner's files
# while Tolvane runs loses nothing at Tolvane's next save: the task file and the notebook
# changed on disk are kept aside as "<name>.changed-<date>" with the other writer's bytes, the
# box says where, and Tolvane's own version is saved.
set -u
source "$(dirname "$0")/lib.sh" nothing_lost_other_writer "$1"

learner_folder 'Sync ☁'
quiet_start_files "$dir"
printf 'shopping list' >"$dir/notebook.txt"
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
add_lesson_task "$launcher"
wait_until 100 test -s "$dir/dovaziva.dat" || fail "the first task was not saved"

# The other writer's task file: its own task beside the first.
cp "$dir/dovaziva.dat" "$e2e_root/other.dat"
head -c 56 "$dir/dovaziva.dat" | sed 's/Lesson 5/Lesson 9/' >>"$e2e_root/other.dat"
cp "$e2e_root/other.dat" "$dir/dovaziva.dat"
press_button Zuzuvavu 'Add Task' "$app_pid"
add=$(wait_window 'Add Task') || fail "no task dialog"
# The dialog keeps the first task's fields: each is replaced whole.
click_at "$add" 60 28
keys "$add" ctrl+a
type_text "$add" 30.12.2099
click_at "$add" 130 68
keys "$add" ctrl+a
type_text "$add" 'Lesson 6'
press_button 'Add Task' 'Add Task' "$app_pid"
box=$(wait_box) || fail "the other version of the task file was not said"
grep -q 'dovaziva.dat" was changed outside Tolvane since Tolvane read it, so Tolvane kept that version as ".*dovaziva.dat.changed-' <<<"$(box_text "$box")" ||
  fail "the box said: $(box_text "$box")"
answer_box "$box"
kept=("$dir"/dovaziva.dat.changed-*)
cmp -s "${kept[0]}" "$e2e_root/other.dat" || fail "the other version was not kept as it was"
grep -qa 'Lesson 6' "$dir/dovaziva.dat" || fail "Tolvane's own task file was not saved"

# The notebook, changed by a sync tool while it is open, then kept with OK.
keys "$launcher" F7
notebook=$(wait_window 'Notebook') || fail "F7 opened no notebook"
printf 'synced from the laptop' >"$dir/notebook.txt"
press_button Notebook OK "$app_pid"
box=$(wait_box) || fail "the other version of the notebook was not said"
grep -q 'notebook.txt" was changed outside Tolvane' <<<"$(box_text "$box")" || fail "the box said: $(box_text "$box")"
answer_box "$box"
wait_gone "$notebook" || fail "OK did not close the notebook"
[ "$(cat "$dir"/notebook.txt.changed-*)" = 'synced from the laptop' ] || fail "the synced notes were not kept"
[ "$(cat "$dir/notebook.txt")" = 'shopping list' ] || fail "the notebook's own text was not saved"
end_program "$launcher" "$app_pid"
note ok
