#!/usr/bin/env bash
# The windows stay quick with texts far beyond a word. A vocabulary holding a word of 20 million
# letters (made before imports were bounded, or by another program) opens in the vocabulary
# window, whose list shows the word's start, and the window answers its keys at once. A CSV
# with a row of 20 million empty fields shows its preview in the import window at once, and
# Esc closes it. A KVTML text nested 300,000 deep is refused, and the program goes on.
set -u
source "$(dirname "$0")/lib.sh" long_texts_window "$1"

learner_folder
quiet_start_files "$dir"
{
  printf 'Vocabulary v0.1\001\002'
  head -c 20000000 /dev/zero | tr '\0' 'a'
  printf '\0071\005E\01000\0042\000\001\002Haus\0072\005G\01000\0041\000'
} >"$dir/words.voc"
{
  printf 'English,German\nhouse,Haus'
  head -c 20000000 /dev/zero | tr '\0' ','
  printf '\ncat,Katze\n'
} >"$dir/wide.csv"

{
  printf '<?xml version="1.0"?><kvtml version="2.0"><entries><entry><translation id="0"><text>'
  head -c 300000 /dev/zero | tr '\0' '\n' | sed 's/^/<b>/' | tr -d '\n'
  printf 'x</text></translation></entry></entries></kvtml>\n'
} >"$dir/deep.kvtml"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary' 150) || fail "the vocabulary window took more than 15 s"
# Each key is answered at once: the word entry dialog opens and closes within a few seconds.
for ((i = 0; i < 3; i++)); do
  keys "$vocab" Down Up
  keys "$vocab" alt+a
  entry=$(wait_window 'Add New\.\.\.' 50) || fail "the word entry took more than 5 s to open"
  press_button 'Add New...' OK "$app_pid"
  wait_gone "$entry" 50 || fail "the word entry took more than 5 s to close"
done
lists=$(window_lists 'Dynamic Vocabulary' "$app_pid")
grep -q 'aaaaaaaaaa…' <<<"$lists" || fail "the list does not show the long word's start: ${lists:0:300}"

choose_import_file "$vocab" "$dir/wide.csv"
import=$(wait_window 'Import' 100) || fail "the import window took more than 10 s"
labels=$(wait_until 100 eval 'window_labels Import "$app_pid" | grep -q "New words: 3"' &&
  window_labels Import "$app_pid") || fail "the wide file was not planned within 10 s: $(window_labels Import "$app_pid")"
keys "$import" Escape
wait_gone "$import" 50 || fail "Esc did not close the import window within 5 s"

# A KVTML text nested 300,000 deep is refused with its reason; the program goes on.
choose_import_file "$vocab" "$dir/deep.kvtml"
expect_box "\"$dir/deep.kvtml\" nests its elements more than 256 deep (line 1)"
kill -0 "$app_pid" || fail "the deep file ended the program"
keys "$vocab" Escape
end_program "$launcher" "$app_pid"
note "a word of 20 million letters and a row of 20 million fields leave the windows quick"
