#!/usr/bin/env bash
# Two copies in two folders share one vocabulary file (voc.ini names it by its full path), as a
# sync tool makes two machines share it. A copy whose file the other changed since it was read
# merges that version into its own (no word of either is lost, none doubled) and saves without
# a question. A version it cannot merge (another program's, of another kind) is never
# overwritten unasked: the question names the file; Yes saves and keeps the other version
# beside it, byte for byte; No loads the other version and drops the change made here.
set -u
source "$(dirname "$0")/lib.sh" changed_on_disk "$1"

shared=$e2e_root/shared
mkdir -p "$shared"
vocabulary=$shared/words.voc
printf 'Vocabulary v0.1' >"$vocabulary"

# A learner's folder whose voc.ini names the shared file.
folder_for() {  # name
  learner_folder "$1"
  quiet_start_files "$dir"
  rm -f "$dir/words.voc"
  voc_ini "$dir/voc.ini" "$vocabulary" English German 1
}

words() { vocabulary_words "$vocabulary"; }
holds() { [ "$(words)" = "$*" ]; }

# The pattern of the question, the name of the version to keep in group 1 (a version kept in
# the same second as another takes a number after the time).
question() {
  local name=${vocabulary//./\\.}
  printf '%s' "^The vocabulary file \"$name\" was changed outside Tolvane since it was read\\."$'\n'
  printf '%s' "Yes: save this vocabulary and keep the other version as \"($name\\.changed-[0-9]{8}-[0-9]{6}(-[0-9]+)?)\"\\."$'\n'
  printf '%s' 'No: load the other version; the changes made here are dropped\.$'
}
pattern=$(question)

folder_for a
start_program "$dir"
a=$app_pid
launcher_a=$(wait_window_of "$a" Tolvane) || fail "no launcher for the first copy"
folder_for b
start_program "$dir"
b=$app_pid
launcher_b=$(wait_window_of "$b" Tolvane) || fail "no launcher for the second copy"

runs=0 kept=0 written=0
# The first copy adds house: the file was not changed since it was read, no question.
add_word_in "$a" "$launcher_a" house
wait_until 100 holds house || fail "the first copy did not save house: $(words)"
no_box || fail "the first save asked: $(box_text "$(window_id 'Tolvane!')")"
written=$((written + 1))

# The second copy read the file before the first saved: it merges house into its own tree.
add_word_in "$b" "$launcher_b" tree
runs=$((runs + 1))
wait_until 100 holds house tree || fail "the second copy did not merge: $(words)"
no_box || fail "the merge asked: $(box_text "$(window_id 'Tolvane!')")"
written=$((written + 1))
# The first copy takes that version in by itself, or at its next save: cat joins both.
sleep 1
add_word_in "$a" "$launcher_a" cat
runs=$((runs + 1))
wait_until 100 holds cat house tree || fail "the first copy did not merge: $(words)"
no_box || fail "the merge asked: $(box_text "$(window_id 'Tolvane!')")"
written=$((written + 1))
sleep 1

# Another program writes a vocabulary for any script there, which cannot be merged into a
# classic one: the second copy asks, and Yes keeps that version aside.
printf 'Vocabulary u0.1\001\002Baum\0071\005G\01000' >"$e2e_root/other"
cp "$e2e_root/other" "$vocabulary"
add_word_in "$b" "$launcher_b" dog
runs=$((runs + 1))
id=$(wait_box) || fail "the second copy overwrote another program's version without a question"
text=$(box_text "$id")
[[ $text =~ $pattern ]] || fail "the question was \"$text\""
changed=${BASH_REMATCH[1]}
answer_box "$id" Return
wait_until 100 eval '[[ "$(words)" == *dog* ]]' || fail "Yes did not save the second copy's table"
cmp -s "$changed" "$e2e_root/other" || fail "the other version was not kept as $changed"
kept=$((kept + 1)) written=$((written + 1))
sleep 1

# Again, and the first copy adds egg over it: No takes the other program's version.
cp "$e2e_root/other" "$vocabulary"
add_word_in "$a" "$launcher_a" egg
runs=$((runs + 1))
id=$(wait_box) || fail "the first copy overwrote another program's version without a question"
text=$(box_text "$id")
[[ $text =~ $pattern ]] || fail "the question was \"$text\""
answer_box "$id" n
no_box || fail "after No: $(box_text "$(window_id 'Tolvane!')")"
cmp -s "$vocabulary" "$e2e_root/other" || fail "No wrote the file"
wait_until 100 eval 'window_lists "Dynamic Vocabulary" '"$a"' | grep -x Baum >/dev/null' ||
  fail "after No the first copy lists: $(window_lists 'Dynamic Vocabulary' "$a" | tr '\n' '/')"
window_lists 'Dynamic Vocabulary' "$a" | grep -x -e house -e egg >/dev/null &&
  fail "after No the first copy still lists its own words"
kept=$((kept + 1))

end_program "$launcher_a" "$a"
end_program "$launcher_b" "$b"
cmp -s "$vocabulary" "$e2e_root/other" || fail "words.voc changed at the end"
[ "$(find "$shared" -name 'words.voc.changed-*' | wc -l)" = 1 ] || fail "not exactly one version was kept aside"

summary "vocabulary changed on disk" "words.voc shared by two copies" \
  "two copies in two folders add words to one file, merged; another program's version: Yes, then No" "$runs" "$kept" "$written"
