#!/usr/bin/env bash
# Every save keeps the version it replaces in "backups" beside the file, named after the file
# and the time: words added one by one save the vocabulary, and after each save the newest
# backup holds the bytes the file had before it; the settings written at the end are kept too.
# The learner's folder has a name outside the code page. A "backups" the program must not use
# (a link to another folder) does not stop a save: one box says so, once. Then, with no display,
# `tolvane --restore FILE --from BACKUP` puts a chosen version back byte for byte and keeps the
# one it replaces; refused while Tolvane runs in the folder, for what is no kept version, and
# for a wrong command line, each time leaving the file as it was.
set -u
source "$(dirname "$0")/lib.sh" backups "$1"

learner_folder "Lernen 学習 📚"
quiet_start_files "$dir"
cp "$dir/voc.ini" "$e2e_root/voc.ini.before"
cp "$dir/langset.cfg" "$e2e_root/langset.cfg.before"

# The newest kept version of file $1 of the learner's folder ("-2", "-3" ... within a second).
newest_backup() {  # file
  (cd "$dir/backups" 2>/dev/null && ls -1 | grep -E "^$1\.[0-9]{8}-[0-9]{6}(-[0-9]+)?\$" | sort -V | tail -n 1)
}
backups_of() {  # file
  (cd "$dir/backups" 2>/dev/null && ls -1 | grep -cE "^$1\.[0-9]{8}-[0-9]{6}(-[0-9]+)?\$")
}

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
keys "$vocab" alt+a
entry=$(wait_window 'Add New\.\.\.') || fail "no word entry dialog"

# Adds word $1 in the open word entry dialog and waits until the vocabulary is saved.
add_word() {  # word
  cp "$dir/words.voc" "$e2e_root/words.before"
  click_at "$entry" 148 43
  xdotool key --clearmodifiers ctrl+a BackSpace >/dev/null 2>&1
  type_text "$entry" "$1"
  press_button 'Add New...' Add "$app_pid"
  wait_until 100 eval '! cmp -s "$dir/words.voc" "$e2e_root/words.before"' ||
    fail "adding \"$1\" did not save words.voc"
}

runs=0 kept=0
for word in house tree sun moon; do
  add_word "$word"
  runs=$((runs + 1))
  backup=$(newest_backup words.voc)
  [ -n "$backup" ] || fail "no backup of words.voc after adding \"$word\""
  cmp -s "$dir/backups/$backup" "$e2e_root/words.before" ||
    fail "the newest backup $backup is not words.voc before \"$word\" was added"
  [ "$(backups_of words.voc)" = "$runs" ] || fail "$(backups_of words.voc) backups after $runs saves"
  kept=$((kept + 1))
done
[ "$(stat -c %a "$dir/backups")" = 700 ] || fail "the backups folder is open to others: $(stat -c %a "$dir/backups")"

# A "backups" that leads elsewhere is not written through; the save is done, and told once.
mv "$dir/backups" "$e2e_root/kept-backups"
mkdir "$e2e_root/elsewhere"
ln -s "$e2e_root/elsewhere" "$dir/backups"
cp "$dir/words.voc" "$e2e_root/words.before"
click_at "$entry" 148 43
xdotool key --clearmodifiers ctrl+a BackSpace >/dev/null 2>&1
type_text "$entry" star
press_button 'Add New...' Add "$app_pid"
expect_box 'Tolvane could not keep a backup of "words.voc" ("backups" is a link, which Tolvane does not follow); the file itself is saved.'
! cmp -s "$dir/words.voc" "$e2e_root/words.before" || fail "the word was not saved without a backup"
add_word sky
no_box || fail "the second save told again: $(box_text "$(window_id 'Tolvane!')")"
[ -z "$(ls -A "$e2e_root/elsewhere")" ] || fail "backups were written through the link: $(ls -A "$e2e_root/elsewhere")"
runs=$((runs + 2)) kept=$((kept + 2))
rm "$dir/backups" && mv "$e2e_root/kept-backups" "$dir/backups"

keys "$entry" Escape
keys "$vocab" Escape
wait_gone "$vocab" || fail "Esc did not close the vocabulary window"
end_program "$launcher" "$app_pid"
for file in voc.ini langset.cfg; do
  backup=$(newest_backup "$file")
  [ -n "$backup" ] || fail "$file written at the end left no backup"
  cmp -s "$dir/backups/$backup" "$e2e_root/$file.before" || fail "the backup $backup is not $file as it was"
  runs=$((runs + 1)) kept=$((kept + 1))
done

# --- Restoring without a display ----------------------------------------------------------

# Runs the program's restore in the learner's folder with no display; sets $out, $err, $code.
restore() {  # arguments...
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= ./tolvane "$@" \
    >"$e2e_root/out" 2>"$e2e_root/err")
  code=$?
  out=$(cat "$e2e_root/out")
  err=$(cat "$e2e_root/err")
}

oldest=$(cd "$dir/backups" && ls -1 | grep -E '^words\.voc\.' | sort -V | head -n 1)
cp "$dir/words.voc" "$e2e_root/words.before"
restore --restore words.voc --from "backups/$oldest"
[ "$code" = 0 ] || fail "the restore ended with $code: $err"
cmp -s "$dir/words.voc" "$dir/backups/$oldest" || fail "words.voc is not the chosen backup after the restore"
replaced=$(newest_backup words.voc)
cmp -s "$dir/backups/$replaced" "$e2e_root/words.before" || fail "the replaced words.voc was not kept"
[ "$out" = "Restored \"words.voc\" from \"backups/$oldest\"; the version it replaced is kept as \"$dir/backups/$replaced\"." ] ||
  fail "the restore said: $out"
runs=$((runs + 1)) written=1

# Refused, each leaving words.voc as it is: what is no kept version, a wrong command line, and
# any restore while Tolvane runs in the folder.
cp "$dir/words.voc" "$e2e_root/words.before"
while IFS='|' read -r expected_code args; do
  # shellcheck disable=SC2086
  restore $args
  [ "$code" = "$expected_code" ] || fail "tolvane $args ended with $code, expected $expected_code ($err)"
  [ -n "$err" ] && [ -z "$out" ] || fail "tolvane $args said nothing on stderr, or something on stdout: $out"
  cmp -s "$dir/words.voc" "$e2e_root/words.before" || fail "tolvane $args changed words.voc"
  runs=$((runs + 1)) kept=$((kept + 1))
done <<EOF
1|--restore words.voc --from voc.ini
1|--restore words.voc --from backups/voc.ini.$(newest_backup voc.ini | cut -d. -f3-)
1|--restore words.voc --from /etc/hostname
2|--restore words.voc
2|--restore words.voc --from
2|--from backups/$oldest --restore words.voc --restore voc.ini
EOF

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher for the refused restore"
restore --restore words.voc --from "$oldest"
[ "$code" = 1 ] && [[ "$err" == *"Tolvane is running in the folder"* ]] ||
  fail "a restore beside a running Tolvane ended with $code: $err"
cmp -s "$dir/words.voc" "$e2e_root/words.before" || fail "the refused restore changed words.voc"
end_program "$launcher" "$app_pid"
runs=$((runs + 1)) kept=$((kept + 1))

# Once Tolvane has ended, the bare name of a version is enough.
restore --from "$oldest" --restore words.voc
[ "$code" = 0 ] && cmp -s "$dir/words.voc" "$dir/backups/$oldest" || fail "the restore by the bare name failed: $err"

summary "backups of replaced files, and restoring one" "words.voc, voc.ini, langset.cfg" \
  "words added one by one in a folder named outside the code page; a backups folder that is a link; headless restores, refused ones" \
  "$runs" "$kept" "$written"
