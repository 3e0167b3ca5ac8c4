#!/usr/bin/env bash
# A vocabulary cut short inside its last record (a full disk, a copy stopped) is read as far as
# it goes, and the learner is told at the start; the next save keeps the file as it was before
# writing over it, and says where. Cuts at several places of the last record: in its word,
# after its id, in its score, in a note.
set -u
source "$(dirname "$0")/lib.sh" cut_vocabulary "$1"

whole() { printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0042\006a home\000\001\002Haus\0072\005G\01000\0041\006das Haus\000'; }
# Where the last record is cut: the bytes kept of it.
cuts='in its word|\001\002Ha
after its id|\001\002Haus\0072
in its score|\001\002Haus\0072\005G\0100
in a note|\001\002Haus\0072\005G\01000\0041\006das H'
while IFS='|' read -r label tail; do
  learner_folder "cut $label"
  quiet_start_files "$dir"
  {
    printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0042\006a home\000'
    printf "$tail"
  } >"$dir/words.voc"
  cp "$dir/words.voc" "$e2e_root/cut.voc"
  start_program "$dir"
  expect_box 'The vocabulary file "words.voc" ends inside its last word, as a file cut short does. Tolvane keeps this file under another name before it next saves the vocabulary.'
  launcher=$(wait_launcher) || fail "$label: no launcher"
  keys "$launcher" F5
  vocab=$(wait_window 'Dynamic Vocabulary') || fail "$label: F5 opened no vocabulary window"
  add_in_word_entry "$vocab" tree
  box=$(wait_box) || fail "$label: the save did not say that it kept the cut file"
  text=$(box_text "$box")
  [[ "$text" == '"words.voc" could not be read, so Tolvane kept it as "words.voc.unreadable-'*'" before writing a new one.' ]] ||
    fail "$label: the box said \"$text\""
  answer_box "$box"
  kept=("$dir"/words.voc.unreadable-*)
  [ ${#kept[@]} = 1 ] && cmp -s "${kept[0]}" "$e2e_root/cut.voc" || fail "$label: the cut file was not kept as it was"
  grep -q -a tree "$dir/words.voc" || fail "$label: the Add was not saved"
  keys "$entry" Escape
  keys "$vocab" Escape
  end_program "$launcher" "$app_pid"
done <<<"$cuts"
# A whole file is no cut one: it starts without a box.
learner_folder whole
quiet_start_files "$dir"
whole >"$dir/words.voc"
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher for the whole file"
no_box || fail "a box for a whole file: $(box_text "$(window_id 'Tolvane!')")"
end_program "$launcher" "$app_pid"
note "a vocabulary cut in its last record is told at the start and kept before the next save"
