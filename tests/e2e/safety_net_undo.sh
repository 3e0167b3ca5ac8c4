#!/usr/bin/env bash
# Ctrl+Z in the vocabulary window takes back a word the learner added, in the list and in the
# file at once, as the Add itself wrote the file; Ctrl+Shift+Z does it again; a Ctrl+Z typed
# into the search field first takes back the field's own typing. The file left at the end holds
# what the last key left.
set -u
source "$(dirname "$0")/lib.sh" safety_net_undo "$1"

learner_folder
quiet_start_files "$dir"
cp "$dir/words.voc" "$e2e_root/words.before"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"

# house (English) with its equivalent Haus (German), through the word entry dialog.
keys "$vocab" alt+a
entry=$(wait_window 'Add New\.\.\.') || fail "no word entry dialog"
click_at "$entry" 148 43
type_text "$entry" house
click_at "$entry" 112 132
type_text "$entry" Haus
press_button 'Add New...' Add "$app_pid"
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0042\000\001\002Haus\0072\005G\01000\0041\000' \
  >"$e2e_root/words.added"
wait_until 100 cmp -s "$dir/words.voc" "$e2e_root/words.added" ||
  fail "the Add did not write house and Haus: $(od -c "$dir/words.voc" | head -5)"
press_button 'Add New...' OK "$app_pid"
wait_gone "$entry" || fail "OK did not close the word entry dialog"
wait_until 100 eval 'window_lists "Dynamic Vocabulary" '"$app_pid"' | grep -x house >/dev/null' ||
  fail "house is not listed after the Add"

lists_without_house() { ! window_lists 'Dynamic Vocabulary' "$app_pid" | grep -q -x house; }

keys "$vocab" ctrl+z
wait_until 100 cmp -s "$dir/words.voc" "$e2e_root/words.before" ||
  fail "Ctrl+Z did not write the file as it was before the Add: $(od -c "$dir/words.voc" | head -5)"
wait_until 100 lists_without_house || fail "house is still listed after Ctrl+Z"

keys "$vocab" ctrl+shift+z
wait_until 100 cmp -s "$dir/words.voc" "$e2e_root/words.added" || fail "Ctrl+Shift+Z did not add house again"
wait_until 100 eval 'window_lists "Dynamic Vocabulary" '"$app_pid"' | grep -x house >/dev/null' ||
  fail "house is not listed after Ctrl+Shift+Z"

# Typing in the search field, then Ctrl+Z twice: the typing, then the Add.
click_at "$vocab" 230 343
type_text "$vocab" ho
keys "$vocab" ctrl+z
sleep 0.5
cmp -s "$dir/words.voc" "$e2e_root/words.added" || fail "the first Ctrl+Z in the search field changed the file"
keys "$vocab" ctrl+z
wait_until 100 cmp -s "$dir/words.voc" "$e2e_root/words.before" ||
  fail "the second Ctrl+Z in the search field did not take the Add back"
wait_until 100 lists_without_house || fail "house is still listed after the second Ctrl+Z"

# Nothing asks on the way out, and the file stays as the last key left it.
end_program "$launcher" "$app_pid"
cmp -s "$dir/words.voc" "$e2e_root/words.before" ||
  fail "words.voc at the end: $(od -c "$dir/words.voc" | head -5)"
leftovers=$(cd "$dir" && ls -A | grep 'tolvane-save-')
[ -z "$leftovers" ] || fail "the saves left temporary files: $leftovers"
note "Add, Ctrl+Z, Ctrl+Shift+Z and Ctrl+Z in the search field: the file holds what each key left"
