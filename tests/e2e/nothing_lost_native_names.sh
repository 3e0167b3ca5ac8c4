#!/usr/bin/env bash
# File names are the file system's own. The notebook's "save as>>" writes exactly the Cyrillic
# name typed into the file dialog, and a second name gives a second file. A vocabulary file
# name that voc.ini cannot hold is refused at "Create New" and at "&Load Voc." with a box
# naming the character; nothing is created and nothing else is loaded.
set -u
source "$(dirname "$0")/lib.sh" native_names "$1"

learner_folder
quiet_start_files "$dir"
# A vocabulary beside words.voc that voc.ini could not name (с is U+0441).
printf 'Vocabulary v0.1\001\002house\0071\005E\01000' >"$dir/слова.voc"
keyboard_for заметки.txt 'записи урока.txt'
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"

# Types name $2 into the file dialog titled $1 and confirms it with Enter.
choose_name() {  # title name
  local dialog
  dialog=$(wait_window "$1") || fail "no file dialog \"$1\""
  keys "$dialog" ctrl+a
  type_text "$dialog" "$2"
  keys "$dialog" Return
  wait_gone "$dialog" || fail "the file dialog \"$1\" stayed open after Enter"
}

keys "$launcher" F7
notebook=$(wait_window 'Notebook') || fail "F7 opened no notebook"
type_text "$notebook" 'Lesson 5'
keys "$notebook" Return
type_text "$notebook" 'words'

runs=0 written=0
for name in заметки.txt 'записи урока.txt'; do
  press_button Notebook 'save as>>' "$app_pid"
  choose_name 'Save notes as\.\.\.' "$name"
  runs=$((runs + 1))
  printf 'Lesson 5\r\nwords' >"$e2e_root/expected"
  wait_until 100 cmp -s "$dir/$name" "$e2e_root/expected" ||
    fail "no file \"$name\" with the notes; the folder holds: $(ls "$dir" | tr '\n' '/')"
  written=$((written + 1))
done
no_box || fail "a box appeared: $(box_text "$(window_id 'Tolvane!')")"
# Nothing named with question marks or in another spelling came beside them.
extra=$(cd "$dir" && ls | grep -v -x -e tolvane -e voc.ini -e words.voc -e langset.cfg -e setup.ini \
  -e dovaziva.dat -e notebook.txt -e слова.voc -e заметки.txt -e 'записи урока.txt' \
  -e QtProject.conf)
[ -z "$extra" ] || fail "unexpected files: $extra"
press_button Notebook OK "$app_pid"
wait_gone "$notebook" || fail "OK did not close the notebook"

# "Create New" with a name voc.ini cannot hold (з is U+0437).
cp "$dir/voc.ini" "$e2e_root/voc.ini.before"
cp "$dir/words.voc" "$e2e_root/words.voc.before"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
press_button 'Dynamic Vocabulary' Setup "$app_pid"
setup=$(wait_window 'Vocabulary Setup') || fail "Setup opened no vocabulary setup"
press_button 'Vocabulary Setup' 'Create New' "$app_pid"
choose_name 'Enter new vocabulary file name' 'заметки.voc'
expect_box 'Tolvane cannot store the character U+0437 of this file name in voc.ini; choose another name.'
runs=$((runs + 1))
[ ! -e "$dir/заметки.voc" ] || fail "заметки.voc was created"
[ "$(ls "$dir" | grep -c '\.voc$')" = 2 ] || fail "another .voc file was created: $(ls "$dir" | tr '\n' '/')"
cmp -s "$dir/words.voc" "$e2e_root/words.voc.before" || fail "words.voc changed"
kept=1

press_button 'Vocabulary Setup' слова.voc "$app_pid"
press_button 'Vocabulary Setup' 'Load Voc.' "$app_pid"
expect_box 'Tolvane cannot store the character U+0441 of this file name in voc.ini; choose another name.'
runs=$((runs + 1))
press_button 'Vocabulary Setup' OK "$app_pid"
wait_gone "$setup" || fail "OK did not close the vocabulary setup"
end_program "$launcher" "$app_pid"
cmp -s "$dir/voc.ini" "$e2e_root/voc.ini.before" || fail "voc.ini names another file after the refusals"
cmp -s "$dir/words.voc" "$e2e_root/words.voc.before" || fail "words.voc changed"
kept=$((kept + 1))

summary "names outside the code page" "notebook save-as file, new vocabulary file" \
  "two Cyrillic names typed into \"save as>>\"; a Cyrillic name at \"Create New\" and at \"Load Voc.\"" "$runs" "$kept" "$written"
