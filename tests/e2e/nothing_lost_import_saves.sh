#!/usr/bin/env bash
# An import's two files, the vocabulary and langset.cfg, change together or not at all, and a
# save that worked is a success whatever became of its backup. Headless: the disk fills while
# the language set is saved (the write-budget shim of the fault tests), and nothing changes,
# exit 1; "backups" a file, then a link, and the import is done, exit 0, with the notice. In the
# window: "backups" a file, the import's boxes read as a screen reader reads them, then an Add;
# the file then holds the imported words and the added one.
set -u
source "$(dirname "$0")/lib.sh" import_saves "$1"
shim=$(readlink -f "$(dirname "$1")/tests/faults/libwrite_budget.so")
[ -f "$shim" ] || fail "the write-budget shim is not built: $shim"

learner_folder
quiet_start_files "$dir"
printf 'English,French\nhouse,maison\n' >"$dir/french.csv"
printf 'English,German\ntree,Baum\n' >"$dir/german.csv"

headless() {  # [wrapper...] -- arguments...
  local wrapper=()
  while [ "$1" != -- ]; do
    wrapper+=("$1")
    shift
  done
  shift
  (cd "$dir" && env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM= timeout 60 \
    "${wrapper[@]}" ./tolvane "$@" >"$e2e_root/out" 2>"$e2e_root/err")
  code=$?
  out=$(cat "$e2e_root/out")
  err=$(cat "$e2e_root/err")
}

# The disk holds 200 bytes more: enough for the new vocabulary, not for the language set.
cp "$dir/words.voc" "$e2e_root/words.before"
cp "$dir/langset.cfg" "$e2e_root/langset.before"
headless env LD_PRELOAD="$shim" FAULT_DIR="$dir" FAULT_WRITE_BUDGET=200 \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" -- --import french.csv --into words.voc
[ "$code" = 1 ] || fail "the import on a full disk ended with $code: $out $err"
grep -q 'neda se ulozit soubor jazykove sady' <<<"$err" || fail "the failed save was not said: $err"
cmp -s "$dir/words.voc" "$e2e_root/words.before" && cmp -s "$dir/langset.cfg" "$e2e_root/langset.before" ||
  fail "the failed import changed a file: $(od -c "$dir/words.voc" | head -3)"

# "backups" a file, then a link to a folder: the import is saved, and says the backup is not.
for backups in file link; do
  rm -rf "$dir/backups" "$e2e_root/elsewhere"
  if [ $backups = file ]; then
    printf 'not a folder' >"$dir/backups"
  else
    mkdir "$e2e_root/elsewhere" && ln -s "$e2e_root/elsewhere" "$dir/backups"
  fi
  csv=$([ $backups = file ] && echo french.csv || echo german.csv)
  headless -- --import "$csv" --into words.voc
  [ "$code" = 0 ] || fail "the import with backups a $backups ended with $code: $out $err"
  grep -q 'could not keep a backup of' <<<"$err" || fail "no notice of the backup: $err"
  grep -q -a 'maison' "$dir/words.voc" || fail "words.voc lacks the imported words"
  [ -z "$(ls -A "$e2e_root/elsewhere" 2>/dev/null)" ] || fail "the save followed the link backups"
done
rm -rf "$dir/backups"

# In the window: the import is done, and the next Add keeps its words.
quiet_start_files "$dir"
printf 'not a folder' >"$dir/backups"
printf 'English,German\ndog,Hund\n' >"$dir/lesson.csv"
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
choose_import_file "$vocab" "$dir/lesson.csv"
import=$(wait_window 'Import') || fail "no import window after choosing the file"
import_and_wait_box "$import"
text=$(box_text "$box")
[[ "$text" == 'Tolvane could not keep a backup of "words.voc"'*'the file itself is saved.' ]] ||
  fail "the first box said \"$text\""
answer_box "$box"
expect_box 'Imported 2 new words and 1 new links.'
wait_gone "$import" || fail "the import window stayed open"
add_in_word_entry "$vocab" cat
wait_until 100 eval 'grep -q -a cat "$dir/words.voc"' || fail "the Add did not save words.voc"
keys "$entry" Escape
grep -q -a Hund "$dir/words.voc" && grep -q -a dog "$dir/words.voc" ||
  fail "the Add wrote the imported words away: $(od -c "$dir/words.voc" | head -5)"
keys "$vocab" Escape
end_program "$launcher" "$app_pid"
note "a full disk changes neither file; a backup not kept leaves the import done, headless and in the window"
