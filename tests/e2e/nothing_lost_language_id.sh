#!/usr/bin/env bash
# A language whose id a vocabulary file cannot hold (01, from an older or hand-made
# langset.cfg) never reaches the table, where it would make every later save fail: an import
# from the command line is refused with nothing changed; the window leaves the language out
# (said once), keeps the file aside as it was, and a word of the language imported afterwards
# is saved.
set -u
source "$(dirname "$0")/lib.sh" nothing_lost_language_id "$1"

learner_folder
quiet_start_files "$dir"
# Slot 2: "Greek" with the id 01.
printf '\x01' | dd of="$dir/langset.cfg" bs=1 seek=5 conv=notrunc status=none
printf '\x05Greek' | dd of="$dir/langset.cfg" bs=1 seek=40 conv=notrunc status=none
cp "$dir/langset.cfg" "$e2e_root/langset.before"
printf 'English,Greek\nhouse,spiti\n' >"$dir/greek.csv"

cp "$dir/words.voc" "$e2e_root/words.before"
headless --import greek.csv --into words.voc
[ "$code" = 1 ] && grep -q 'has the id 01' "$e2e_root/err" || fail "the import ended with $code: $(cat "$e2e_root/err")"
cmp -s "$dir/words.voc" "$e2e_root/words.before" && cmp -s "$dir/langset.cfg" "$e2e_root/langset.before" ||
  fail "the refused import changed a file"

start_program "$dir"
expect_box 'The language "Greek" of langset.cfg has the id 01, which a vocabulary file cannot hold: Tolvane leaves it out of the language set.'
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" Escape
# The set is written at the end, the learner's file kept aside first.
box=$(wait_box) || fail "the kept copy was not said"
grep -q '"langset.cfg" could not be read, so Tolvane kept it as "langset.cfg.unreadable-' <<<"$(box_text "$box")" ||
  fail "the box said: $(box_text "$box")"
answer_box "$box"
wait_exit "$app_pid"
kept=("$dir"/langset.cfg.unreadable-*)
cmp -s "${kept[0]}" "$e2e_root/langset.before" || fail "langset.cfg was not kept aside as it was: $(ls "$dir")"

headless --import greek.csv --into words.voc
[ "$code" = 0 ] || fail "the import after the window's start ended with $code: $(cat "$e2e_root/err")"
grep -qa spiti "$dir/words.voc" || fail "the Greek word was not saved"
note ok
