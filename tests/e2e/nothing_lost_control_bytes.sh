#!/usr/bin/env bash
# Control bytes 01-08 are the vocabulary file's record and field marks. Pasted into the word,
# the pronunciation or the expression of the word entry dialog, the whole paste is refused with
# the box naming the character, the file stays as it was, and the plain word added afterwards
# is written exactly and read back after a restart; the modification dialog refuses them too.
set -u
source "$(dirname "$0")/lib.sh" control_bytes "$1"

learner_folder
quiet_start_files "$dir"
cp "$dir/words.voc" "$e2e_root/words.before"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
keys "$vocab" alt+a
entry=$(wait_window 'Add New\.\.\.') || fail "\"Add...\" opened no word entry dialog"

# The dialog's fields at their places (left, top of the middle of each).
word_field="148 43"
pron_field="148 66"
expression="100 130"
add_button="100 180"

click_at "$entry" $word_field
type_text "$entry" house
click_at "$entry" $pron_field
type_text "$entry" haus
click_at "$entry" $expression
type_text "$entry" Haus

# Each paste lands after the text typed before it: refused whole, it leaves that text alone.
runs=0 kept=0
while IFS='|' read -r field text code; do
  text=$(printf "$text")
  clipboard_put "$text"
  # shellcheck disable=SC2086
  click_at "$entry" ${!field}
  keys "$entry" End ctrl+v
  expect_box "Tolvane cannot store the character $code here, so nothing was entered."
  runs=$((runs + 1))
  cmp -s "$dir/words.voc" "$e2e_root/words.before" || fail "words.voc changed after pasting $code into the $field"
  kept=$((kept + 1))
done <<'CASES'
word_field|ab\001c|U+0001
pron_field|h\005E|U+0005
expression|x\002y|U+0002
word_field|\010|U+0008
expression|Heim [h\003m]|U+0003
CASES

click_at "$entry" $add_button
# house (E, id 1, pronunciation haus) linked to Haus (G, id 2), and back.
printf 'Vocabulary v0.1\001\002house\003haus\0071\005E\01000\0042\000\001\002Haus\0072\005G\01000\0041\000' \
  >"$e2e_root/words.expected"
wait_until 300 cmp -s "$dir/words.voc" "$e2e_root/words.expected" ||
  fail "after Add words.voc holds $(od -v -An -c "$dir/words.voc" | tr -s ' \n' ' ')"
no_box || fail "a box appeared after the plain Add: $(box_text "$(window_id 'Tolvane!')")"
end_program "$launcher" "$app_pid"

# The next start reads the word back: the lists show it and its equivalent.
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher at the second start"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window at the second start"
wait_until 100 eval 'window_lists "Dynamic Vocabulary" '"$app_pid"' | grep -x house >/dev/null' ||
  fail "the word list after a restart is: $(window_lists 'Dynamic Vocabulary' "$app_pid" | tr '\n' '/')"
window_lists 'Dynamic Vocabulary' "$app_pid" | grep -x 'Haus' >/dev/null || fail "the second list lacks Haus"

# The word modification dialog has the same gate: its word and pronunciation refuse a paste
# with a mark, and "Modify" then writes the word as it was.
press_button 'Dynamic Vocabulary' house "$app_pid"
press_button 'Dynamic Vocabulary' 'Modify...' "$app_pid"
modify=$(wait_window 'Modify existing word\.\.\.') || fail "\"Modify...\" opened no modification dialog"
while IFS='|' read -r place text code; do
  clipboard_put "$(printf "$text")"
  # shellcheck disable=SC2086
  click_at "$modify" $place
  keys "$modify" End ctrl+v
  expect_box "Tolvane cannot store the character $code here, so nothing was entered."
  runs=$((runs + 1))
done <<'CASES'
128 43|ho\004use|U+0004
128 67|\006|U+0006
CASES
inode=$(stat -c %i "$dir/words.voc")
press_button 'Modify existing word...' Modify "$app_pid"
# A save replaces the file: a new inode says it was written.
wait_until 100 eval '[ "$(stat -c %i "$dir/words.voc")" != '"$inode"' ]' || fail "Modify did not save"
no_box || fail "Modify showed: $(box_text "$(window_id 'Tolvane!')")"
cmp -s "$dir/words.voc" "$e2e_root/words.expected" ||
  fail "after Modify words.voc holds $(od -v -An -c "$dir/words.voc" | tr -s ' \n' ' ')"
kept=$((kept + 2))
end_program "$launcher" "$app_pid"
cmp -s "$dir/words.voc" "$e2e_root/words.expected" || fail "words.voc changed at the second run"

summary "control bytes pasted" "words.voc" "01-06 and 08 pasted into word, pronunciation, expression, and into the modified word; a plain Add, a restart, Modify" \
  "$runs" "$kept" 1
