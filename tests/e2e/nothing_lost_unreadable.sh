#!/usr/bin/env bash
# A vocabulary file that failed to load at start is never replaced silently: the first Add
# keeps it aside as "<name>.unreadable-YYYYMMDD-HHMMSS", byte for byte, says so in a box, and
# writes the new word to words.voc; the next Add writes without keeping anything aside again.
set -u
source "$(dirname "$0")/lib.sh" unreadable "$1"

# Adds the word $2 with no equivalents through the word entry dialog of process $1.
add_word() {  # pid word
  local entry
  entry=$(wait_window 'Add New\.\.\.') || fail "no word entry dialog"
  click_at "$entry" 148 43
  type_text "$entry" "$2"
  press_button 'Add New...' Add "$1"
}

runs=0 kept=0 written=0
# A foreign file of 511 bytes (a picture's start, then zeros and ones) and vocabularies of
# another version of the format, small and big: all fail at the header.
foreign() { printf '\211PNG\r\n\032\n'; head -c 503 /dev/zero | tr '\0' '\001'; }
newer() { printf 'Vocabulary v0.2\001\002house\0071\005E\01003'; }
# Five mebibytes of another version: a file that big is counted on every core.
bignewer() {
  newer
  for _ in $(seq 1 5); do head -c 1048576 /dev/zero | tr '\0' '\001'; done
}
for kind in foreign newer bignewer; do
  learner_folder "$kind"
  quiet_start_files "$dir"
  $kind >"$dir/words.voc"
  cp "$dir/words.voc" "$e2e_root/$kind.before"

  start_program "$dir"
  expect_box 'File Header Error...(vocabulary)'
  launcher=$(wait_launcher) || fail "no launcher after the header error"
  keys "$launcher" F5
  vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
  keys "$vocab" alt+a
  add_word "$app_pid" house
  runs=$((runs + 1))

  id=$(wait_box) || fail "($kind) Add replaced the unreadable file without a word"
  text=$(box_text "$id")
  pattern='^"words\.voc" could not be read, so Tolvane kept it as "(words\.voc\.unreadable-[0-9]{8}-[0-9]{6}(-[0-9]+)?)" before writing a new one\.$'
  [[ $text =~ $pattern ]] || fail "($kind) the box said \"$text\""
  aside=${BASH_REMATCH[1]}
  answer_box "$id"
  cmp -s "$dir/$aside" "$e2e_root/$kind.before" || fail "($kind) $aside does not hold the old bytes"
  kept=$((kept + 1))
  printf 'Vocabulary v0.1\001\002house\0071\005E\01000' >"$e2e_root/expected"
  wait_until 100 cmp -s "$dir/words.voc" "$e2e_root/expected" ||
    fail "($kind) words.voc holds $(od -v -An -c "$dir/words.voc" | tr -s ' \n' ' ')"

  # The file is now the program's own: the next Add writes it without a word.
  add_word "$app_pid" tree
  printf 'Vocabulary v0.1\001\002house\0071\005E\01000\001\002tree\0072\005E\01000' >"$e2e_root/expected"
  wait_until 100 cmp -s "$dir/words.voc" "$e2e_root/expected" ||
    fail "($kind) after the second Add words.voc holds $(od -v -An -c "$dir/words.voc" | tr -s ' \n' ' ')"
  no_box || fail "($kind) the second Add showed: $(box_text "$(window_id 'Tolvane!')")"
  written=$((written + 1))
  end_program "$launcher" "$app_pid"
  asides=$(find "$dir" -name 'words.voc.unreadable-*' | wc -l)
  [ "$asides" = 1 ] || fail "($kind) $asides files were kept aside, expected one"
done

summary "unreadable vocabulary at start" "words.voc" \
  "a foreign 511-byte file, a v0.2 file and a 5 MiB v0.2 file, then two Adds" \
  "$runs" "$kept" "$written"
