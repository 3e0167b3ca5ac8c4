#!/usr/bin/env bash
# A sync tool's conflict copies beside the vocabulary in use, while Tolvane runs: Syncthing's
# and Nextcloud's names, a copy of a copy. Each is merged into the vocabulary (words both sides
# added kept, none doubled) and then moved into backups/, never deleted; a word both sides
# changed to different texts is offered in the "Merge" window, and nothing is chosen for the
# learner until they tick a version. The notebook, the tasks and the language set likewise; a
# language set whose languages do not fit is left where it is, said once.
set -u
source "$(dirname "$0")/lib.sh" sync_conflict_copies "$1"

record() {  # word id
  printf '\001\002%s\007%s\005E\01000' "$1" "$2"
}
holds() {  # file words...
  local file=$1
  shift
  [ "$(vocabulary_words "$file")" = "$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')" ]
}

learner_folder
quiet_start_files "$dir"
{
  printf 'Vocabulary v0.1'
  record house 1
  record dog 2
} >"$dir/words.voc"
start_program "$dir"
launcher=$(wait_window_of "$app_pid" Tolvane) || fail "no launcher"

# Syncthing: the other device added cat under the id this one gives its next word.
copy="words.sync-conflict-20270104-185318-ABCDEF7.voc"
{
  printf 'Vocabulary v0.1'
  record house 1
  record dog 2
  record cat 4
} >"$dir/$copy.tmp"
mv "$dir/$copy.tmp" "$dir/$copy"
wait_until 100 holds "$dir/words.voc" house dog cat ||
  fail "the Syncthing copy was not merged: $(vocabulary_words "$dir/words.voc")"
wait_until 50 test -f "$dir/backups/$copy" || fail "the Syncthing copy is not in backups/"
[ -e "$dir/$copy" ] && fail "the Syncthing copy was left beside the vocabulary"
cmp -s "$dir/backups/$copy" <({ printf 'Vocabulary v0.1'; record house 1; record dog 2; record cat 4; }) ||
  fail "the copy in backups/ is not the one the sync tool made"
no_box || fail "the merge asked: $(box_text "$(window_id 'Tolvane!')")"

# A "copy" that is a link to a device, and one that is no vocabulary: neither is read into the
# vocabulary nor moved; the vocabulary stays as it is and nothing asks.
ln -s /dev/zero "$dir/words.sync-conflict-20270104-185330-LINKAAA.voc"
head -c 4096 /dev/urandom >"$dir/words (conflicted copy 2027-01-04 185340).voc"
before=$(cat "$dir/words.voc" | od -An -tx1)
sleep 2
[ "$(cat "$dir/words.voc" | od -An -tx1)" = "$before" ] || fail "a link or a foreign copy changed the vocabulary"
[ -L "$dir/words.sync-conflict-20270104-185330-LINKAAA.voc" ] || fail "the link was moved"
[ -f "$dir/words (conflicted copy 2027-01-04 185340).voc" ] || fail "the foreign copy was moved"
no_box || fail "a link or a foreign copy asked: $(box_text "$(window_id 'Tolvane!')")"
rm -f "$dir/words.sync-conflict-20270104-185330-LINKAAA.voc" "$dir/words (conflicted copy 2027-01-04 185340).voc"

# Nextcloud's copy of a Syncthing copy: the other device renamed house to House and added tree.
copy2="words.sync-conflict-20270104-185400-QQQQQQQ (conflicted copy 2027-01-04 185500).voc"
{
  printf 'Vocabulary v0.1'
  record House 1
  record dog 2
  record cat 4
  record tree 5
} >"$dir/x.tmp"
mv "$dir/x.tmp" "$dir/$copy2"
wait_until 100 holds "$dir/words.voc" House dog cat tree ||
  fail "the copy of a copy was not merged: $(vocabulary_words "$dir/words.voc")"
wait_until 50 test -f "$dir/backups/$copy2" || fail "the copy of a copy is not in backups/"
no_box || fail "the merge asked: $(box_text "$(window_id 'Tolvane!')")"

# A third device, from the same start, renamed house to home: both changed it since the version
# in sync, differently. The Merge window offers both and ticks neither; the file keeps one of
# them and every other word until the learner chooses.
copy3="words.sync-conflict-20270104-185600-RRRRRRR.voc"
{
  printf 'Vocabulary v0.1'
  record home 1
  record dog 2
} >"$dir/y.tmp"
mv "$dir/y.tmp" "$dir/$copy3"
merge=$(wait_window_of "$app_pid" Merge) || fail "no Merge window for a word both changed"
wait_until 50 test -f "$dir/backups/$copy3" || fail "the third copy is not in backups/"
holds "$dir/words.voc" House dog cat tree ||
  fail "before a choice the file holds: $(vocabulary_words "$dir/words.voc")"
[ -n "${E2E_KEEP:-}" ] && mkdir -p "$E2E_KEEP" && import -window root "$E2E_KEEP/merge-window.png"
# Nothing ticked, nothing to keep yet; then the other device's version ticked (its box in the
# first row's second column) and kept.
press_button Merge 'Keep ticked' "$app_pid"
sleep 0.5
holds "$dir/words.voc" House dog cat tree || fail "nothing ticked, and yet the file changed"
click_at "$merge" 248 72
press_button Merge 'Keep ticked' "$app_pid"
wait_until 100 holds "$dir/words.voc" home dog cat tree ||
  fail "the chosen version was not kept: $(vocabulary_words "$dir/words.voc")"
wait_gone "$merge" 50 || fail "the Merge window stayed open with nothing left to choose"

# The notebook: the other device wrote a line, this one nothing since it last read it.
notes="notebook.sync-conflict-20270104-185700-ABCDEF7.txt"
printf 'from the laptop\r\nsecond line' >"$dir/n.tmp"
mv "$dir/n.tmp" "$dir/$notes"
wait_until 100 cmp -s "$dir/notebook.txt" "$dir/backups/$notes" ||
  fail "the notebook's copy was not merged: \"$(cat "$dir/notebook.txt")\""
[ -e "$dir/$notes" ] && fail "the notebook's copy was left beside it"

# The tasks: the other device added one; this one's file is empty as it was read.
tasks="dovaziva.sync-conflict-20270104-185800-ABCDEF7.dat"
/usr/bin/python3 - "$dir/t.tmp" <<'PY'
import struct, sys
text = b'Lesson at nine'
record = bytes([len(text)]) + text + bytes(40 - len(text)) + bytes(3)
record += struct.pack('<d', 46400.0) + bytes([2]) + bytes(3)
assert len(record) == 56
open(sys.argv[1], 'wb').write(record)
PY
mv "$dir/t.tmp" "$dir/$tasks"
wait_until 100 cmp -s "$dir/dovaziva.dat" "$dir/backups/$tasks" ||
  fail "the task copy was not merged: $(od -An -c "$dir/dovaziva.dat" | head -n 2)"
[ -e "$dir/$tasks" ] && fail "the task copy was left beside the task file"

# The language set: another device added French, and one that had French added Spanish.
langset() {  # file language... (each its id letter, then its name)
  /usr/bin/python3 - "$@" <<'PY'
import sys
path, *languages = sys.argv[1:]
ids, names = bytearray(20), bytearray(320)
for slot, language in enumerate(languages):
    name = language[1:].encode()
    ids[slot] = ord(language[0])
    names[16 * slot] = len(name)
    names[16 * slot + 1:16 * slot + 1 + len(name)] = name
open(path, 'wb').write(b'\x03LFS' + ids + names)
PY
}
languages_of() {  # file
  /usr/bin/python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
assert len(data) == 344 and data[:4] == b'\x03LFS'
print(' '.join(chr(data[4 + s]) + data[25 + 16 * s:25 + 16 * s + data[24 + 16 * s]].decode('latin-1')
               for s in range(20) if data[4 + s] and data[24 + 16 * s]))
PY
}
merged_languages() {  # copy languages...
  local copy=$1
  shift
  langset "$dir/l.tmp" "$@" && mv "$dir/l.tmp" "$dir/$copy"
}
merged_languages "langset.sync-conflict-20270104-185900-ABCDEF7.cfg" EEnglish GGerman FFrench
wait_until 100 eval '[ "$(languages_of "$dir/langset.cfg")" = "EEnglish GGerman FFrench" ]' ||
  fail "the language set's copy was not merged: $(languages_of "$dir/langset.cfg")"
wait_until 50 test -f "$dir/backups/langset.sync-conflict-20270104-185900-ABCDEF7.cfg" ||
  fail "the language set's copy is not in backups/"
merged_languages "langset (conflicted copy 2027-01-04 185950).cfg" EEnglish GGerman FFrench SSpanish
wait_until 100 eval '[ "$(languages_of "$dir/langset.cfg")" = "EEnglish GGerman FFrench SSpanish" ]' ||
  fail "the Nextcloud copy of the language set was not merged: $(languages_of "$dir/langset.cfg")"
wait_until 50 test -f "$dir/backups/langset (conflicted copy 2027-01-04 185950).cfg" ||
  fail "the Nextcloud copy of the language set is not in backups/"
no_box || fail "the language merge asked: $(box_text "$(window_id 'Tolvane!')")"
# This device adds Polish in the setup dialog; another filled the same free slots with sixteen
# languages of its own: they do not fit the twenty slots. Said once, the copy left in place.
keys "$launcher" F5
wait_window_of "$app_pid" 'Dynamic Vocabulary' >/dev/null || fail "F5 opened no vocabulary window"
press_button 'Dynamic Vocabulary' Setup "$app_pid"
press_button 'Vocabulary Setup' 'Add lang.' "$app_pid"
for text in Polish P; do
  input=$(wait_window_of "$app_pid" 'Add New Language\.\.\.') || fail "no box asks for the language"
  keys "$input" ctrl+a
  type_text "$input" "$text"
  keys "$input" Return
  wait_gone "$input" || fail "the box asking for the language stayed"
done
wait_until 100 eval '[ "$(languages_of "$dir/langset.cfg")" = "EEnglish GGerman FFrench SSpanish PPolish" ]' ||
  fail "Polish was not added: $(languages_of "$dir/langset.cfg")"
press_button 'Vocabulary Setup' OK "$app_pid"
many=()
for c in A B C D H I J K L M N O Q R T U; do many+=("${c}Lang $c"); done
full="langset.sync-conflict-20270104-190000-ABCDEF7.cfg"
merged_languages "$full" EEnglish GGerman FFrench SSpanish "${many[@]}"
expect_box "The language set of another device, \"$full\", holds languages that do not fit beside these in 20 slots. Tolvane leaves it where it is: delete the languages you no longer need, and it is merged as soon as they fit."
[ -f "$dir/$full" ] || fail "the copy that does not fit was moved"
[ "$(languages_of "$dir/langset.cfg")" = "EEnglish GGerman FFrench SSpanish PPolish" ] ||
  fail "a copy that does not fit changed the language set: $(languages_of "$dir/langset.cfg")"
# The folder looked at again: a copy of the notebook as it is now is merged, and the copy that
# does not fit is not told a second time.
again="notebook.sync-conflict-20270104-191000-ABCDEF7.txt"
cp "$dir/notebook.txt" "$dir/n.tmp" && mv "$dir/n.tmp" "$dir/$again"
wait_until 100 eval '[ ! -e "$dir/$again" ] && [ -f "$dir/backups/$again" ]' ||
  fail "the folder was not looked at again"
sleep 0.3
no_box || fail "the copy that does not fit was told twice"
mv "$dir/$full" "$dir/backups/"

end_program "$launcher" "$app_pid"
[ "$(languages_of "$dir/langset.cfg")" = "EEnglish GGerman FFrench SSpanish PPolish" ] ||
  fail "the language set at the end: $(languages_of "$dir/langset.cfg")"
[ "$(find "$dir" -maxdepth 1 -name '*sync-conflict*' -o -maxdepth 1 -name '*conflicted copy*' | wc -l)" = 0 ] ||
  fail "a conflict copy was left outside backups/"
holds "$dir/words.voc" home dog cat tree || fail "words.voc changed at the end"
note "seven conflict copies merged, kept in backups/, one choice made in the Merge window, one language set left for the learner"
