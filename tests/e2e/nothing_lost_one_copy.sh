#!/usr/bin/env bash
# One running program per learner's folder. A second copy started in the folder of a running
# one says so, ends with status 1 and touches no file (bytes and times); the first copy goes on
# and saves as usual. The same holds for a second copy that shares only the program's folder.
# A copy killed outright leaves no lock that keeps the learner out. The folder is named outside
# the code page (Cyrillic, CJK and an emoji), and the box names it as it is.
set -u
source "$(dirname "$0")/lib.sh" one_copy "$1"

# Every file of folder $1 (hidden ones too) with its size, time and bytes' checksum.
state_of() {  # folder
  (cd "$1" && find . -type f -printf '%p %s %T@ %m\n' | sort && find . -type f -exec cksum {} + | sort)
}

# Starts a second copy in folder $1 and checks its box names folder $2, its status is 1 and
# folder $3 (where the files are) is untouched.
second_copy_refused() {  # workdir lockedfolder checkedfolder
  local before
  before=$(state_of "$3")
  start_program "$1"
  local second=$app_pid
  expect_box "Tolvane is already running in this folder:"$'\r'"$2"
  wait_exit "$second"
  [ "$app_status" = 1 ] || fail "the second copy ended with status $app_status, expected 1"
  [ "$(state_of "$3")" = "$before" ] || fail "the second copy changed files in $3: $(diff <(echo "$before") <(state_of "$3"))"
}

learner_folder 'Ученик 学生 😀'
quiet_start_files "$dir"
start_program "$dir"
first=$app_pid
launcher=$(wait_launcher) || fail "no launcher for the first copy"

runs=0 kept=0 written=0
second_copy_refused "$dir" "$dir" "$dir"
runs=$((runs + 1)) kept=$((kept + 1))

# The first copy goes on: a word added is saved, and it ends normally.
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "the first copy opened no vocabulary window"
keys "$vocab" alt+a
entry=$(wait_window 'Add New\.\.\.') || fail "no word entry dialog"
click_at "$entry" 148 43
type_text "$entry" house
press_button 'Add New...' Add "$first"
printf 'Vocabulary v0.1\001\002house\0071\005E\01000' >"$e2e_root/expected"
wait_until 100 cmp -s "$dir/words.voc" "$e2e_root/expected" ||
  fail "the first copy did not save: words.voc holds $(od -v -An -c "$dir/words.voc" | tr -s ' \n' ' ')"
written=$((written + 1))
end_program "$launcher" "$first"

# A copy started from another working folder with the same program's folder: the task file
# and the notebook there are shared, so it is refused too.
other=$e2e_root/elsewhere
mkdir -p "$other"
quiet_start_files "$other"
rm -f "$other/dovaziva.dat" "$other/notebook.txt"
start_program_from "$other" "$dir/tolvane"
first=$app_pid
launcher=$(wait_launcher) || fail "no launcher for the copy in another working folder"
second_copy_refused "$dir" "$dir" "$dir"
runs=$((runs + 1)) kept=$((kept + 1))
end_program "$launcher" "$first"

# A copy killed outright: the next start is not kept out by its lock.
start_program "$dir"
killed=$app_pid
wait_launcher >/dev/null || fail "no launcher before the kill"
kill -KILL "$killed"
wait "$killed" 2>/dev/null
start_program "$dir"
launcher=$(wait_launcher) || fail "the start after a killed copy reached no launcher"
no_box || fail "the start after a killed copy showed: $(box_text "$(window_id 'Tolvane!')")"
end_program "$launcher" "$app_pid"
cmp -s "$dir/words.voc" "$e2e_root/expected" || fail "words.voc changed after the kill"
runs=$((runs + 1)) written=$((written + 1))

summary "second copy in one folder" "all files of the folder" "a second copy started beside a running one (same folder, same program's folder); a killed copy" \
  "$runs" "$kept" "$written"
