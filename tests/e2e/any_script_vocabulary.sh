#!/usr/bin/env bash
# A vocabulary for any script, as a learner makes one: "Create New" in the vocabulary setup,
# the second file type chosen in the real file dialog, then a Japanese word and a Russian
# pronunciation pasted from the clipboard into the word entry dialog. The new file has the second
# header and the texts in UTF-8; the classic words.voc is untouched; a classic vocabulary keeps
# refusing the same paste; a box quotes a Russian answer as typed. And the other way to one:
# "Copy for any script..." from the setup window's context menu (the Menu key) writes the
# classic čaj as UTF-8 into a new file.
set -u
source "$(dirname "$0")/lib.sh" any_script "$1"

learner_folder
quiet_start_files "$dir"
printf 'Vocabulary v0.1\001\002\350aj\0071\005E\01000' >"$dir/words.voc"  # čaj in the code page
cp "$dir/words.voc" "$e2e_root/words.voc.before"
keyboard_for kana.voc copy.voc
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"

# The classic vocabulary refuses the word whole.
keys "$vocab" alt+a
entry=$(wait_window 'Add New\.\.\.') || fail "no word entry dialog"
click_at "$entry" 148 43
clipboard_put '猫'
keys "$entry" ctrl+v
expect_box 'Tolvane cannot store the character U+732B here, so nothing was entered.'
press_button 'Add New...' OK "$app_pid"
wait_gone "$entry" || fail "OK did not close the word entry dialog"

# The copy for any script, from the context menu of the setup window.
press_button 'Dynamic Vocabulary' Setup "$app_pid"
setup=$(wait_window 'Vocabulary Setup') || fail "Setup opened no vocabulary setup"
keys "$setup" Menu
sleep 0.5  # the menu opens
keys "$setup" Down Down Return
dialog=$(wait_window 'Name the copy of this vocabulary for any script') || fail "no file dialog for the copy"
keys "$dialog" ctrl+a
type_text "$dialog" copy.voc
keys "$dialog" Return
wait_gone "$dialog" || fail "the file dialog of the copy stayed open after Enter"
printf 'Vocabulary u0.1\001\002\304\215aj\0071\005E\01000' >"$e2e_root/copy.expected"
wait_until 100 cmp -s "$dir/copy.voc" "$e2e_root/copy.expected" ||
  fail "copy.voc is not čaj in UTF-8: $(od -c "$dir/copy.voc" 2>&1 | head -3)"
press_button 'Vocabulary Setup' OK "$app_pid"
wait_gone "$setup" || fail "OK did not close the vocabulary setup"

# Create New, the file type "Vocabulary for any script": a click on the type box, Down to the
# second type and Enter, then Enter to save.
press_button 'Dynamic Vocabulary' Setup "$app_pid"
setup=$(wait_window 'Vocabulary Setup') || fail "Setup opened no vocabulary setup"
press_button 'Vocabulary Setup' 'Create New' "$app_pid"
dialog=$(wait_window 'Enter new vocabulary file name') || fail "no file dialog"
keys "$dialog" ctrl+a
type_text "$dialog" kana.voc
press_button 'Enter new vocabulary file name' 'Vocabulary (*.voc)' "$app_pid"
sleep 0.5  # the list of types opens
keys "$dialog" Down Return
wait_until 50 /usr/bin/python3 "$e2e_dir/screen_reader.py" --where "$app_pid" \
  'Enter new vocabulary file name' 'Vocabulary for any script (UTF-8) (*.voc)' >/dev/null ||
  fail "the second file type was not chosen"
keys "$dialog" Return
wait_gone "$dialog" || fail "the file dialog stayed open after Enter"
printf 'Vocabulary u0.1' >"$e2e_root/empty.expected"
wait_until 100 cmp -s "$dir/kana.voc" "$e2e_root/empty.expected" ||
  fail "kana.voc is not an empty vocabulary for any script: $(od -c "$dir/kana.voc" 2>&1 | head -2)"
press_button 'Vocabulary Setup' OK "$app_pid"
wait_gone "$setup" || fail "OK did not close the vocabulary setup"

# Nothing is asked in the empty vocabulary: an answer in Cyrillic is quoted in the box as typed.
keys "$vocab" alt+t
click_at "$vocab" 200 325
clipboard_put 'кошка'
keys "$vocab" ctrl+v Return
[ -n "${E2E_KEEP:-}" ] && wait_box >/dev/null && mkdir -p "$E2E_KEEP" &&
  import -window root "$E2E_KEEP/any_script-box.png"
expect_box 'No equivalent assigned to this word: кошка'
keys "$vocab" alt+v

# Now the paste is taken, and the Add saves it in UTF-8.
keys "$vocab" alt+a
entry=$(wait_window 'Add New\.\.\.') || fail "no word entry dialog"
click_at "$entry" 148 43
keys "$entry" ctrl+a
clipboard_put '猫'
keys "$entry" ctrl+v
keys "$entry" Tab
clipboard_put 'кошка'
keys "$entry" ctrl+v
no_box || fail "a box appeared: $(box_text "$(window_id 'Tolvane!')")"
press_button 'Add New...' Add "$app_pid"
printf 'Vocabulary u0.1\001\002猫\003кошка\0071\005E\01000' >"$e2e_root/words.expected"
wait_until 100 cmp -s "$dir/kana.voc" "$e2e_root/words.expected" ||
  fail "the Add did not save the word in UTF-8: $(od -c "$dir/kana.voc" | head -3)"
press_button 'Add New...' OK "$app_pid"
wait_gone "$entry" || fail "OK did not close the word entry dialog"
keys "$vocab" Escape
wait_gone "$vocab" || fail "Esc did not close the vocabulary window"
end_program "$launcher" "$app_pid"
cmp -s "$dir/kana.voc" "$e2e_root/words.expected" || fail "the end of the program changed kana.voc"
cmp -s "$dir/words.voc" "$e2e_root/words.voc.before" || fail "the classic words.voc changed"
note "a vocabulary for any script made in the file dialog holds 猫 [кошка] in UTF-8"
