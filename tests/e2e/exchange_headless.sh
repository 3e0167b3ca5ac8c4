#!/usr/bin/env bash
# Import and export from the command line, as a script of the learner's uses them, in a folder
# outside the code page and with no display: a CSV imported into a new vocabulary (exit 0, one
# line), the same file again (nothing added, the bytes the same), a kanji into the classic
# vocabulary (exit 3, nothing changed) and with --skip-unrepresentable (exit 3, the rest
# imported), the export to KVTML read
# back into another vocabulary, a wrong format (exit 2), and an import refused while Tolvane
# runs in the folder (exit 1, nothing changed).
set -u
source "$(dirname "$0")/lib.sh" exchange_headless "$1"

learner_folder 'Слова 単語'
quiet_start_files "$dir"
printf 'English,German,German (pronunciation)\nhouse,Haus,haus\ncat,Katze,\n' >"$dir/words.csv"
printf 'English,Japanese\ndog,犬\nbird,tori\n' >"$dir/kanji.csv"

headless --import words.csv --into lesson.voc
[ "$code" = 0 ] || fail "the import ended with $code: $err"
[ "$out" = 'Imported "words.csv" into "lesson.voc": 4 new words, 2 new links, 0 new languages, 0 rows refused, 0 fields left out.' ] ||
  fail "the import said \"$out\""
cp "$dir/lesson.voc" "$e2e_root/lesson.first"
headless --import words.csv --into lesson.voc
[ "$code" = 0 ] && cmp -s "$dir/lesson.voc" "$e2e_root/lesson.first" ||
  fail "the second import of the same file changed lesson.voc ($code: $out $err)"

cp "$dir/words.voc" "$e2e_root/words.before"
cp "$dir/langset.cfg" "$e2e_root/langset.before"
headless --import kanji.csv --into words.voc
[ "$code" = 3 ] || fail "a kanji into the classic vocabulary ended with $code, not 3: $out $err"
grep -q 'U+72AC' <<<"$err" || fail "the refused field was not named: $err"
cmp -s "$dir/words.voc" "$e2e_root/words.before" && cmp -s "$dir/langset.cfg" "$e2e_root/langset.before" ||
  fail "the refused import changed a file"
headless --import kanji.csv --into words.voc --skip-unrepresentable
# The rest is imported; the exit still says that a text was left out, and which.
[ "$code" = 3 ] && grep -q 'U+72AC' <<<"$err" || fail "--skip-unrepresentable ended with $code: $err"
grep -q -a 'tori' "$dir/words.voc" && ! grep -q -a "$(printf '\xe7\x8a\xac')" "$dir/words.voc" ||
  fail "--skip-unrepresentable did not leave out just the kanji"

headless --export lesson.voc --to 'výběr.kvtml'
[ "$code" = 0 ] && [ -s "$dir/výběr.kvtml" ] || fail "the export ended with $code: $err"
headless --import 'výběr.kvtml' --into again.voc
[ "$code" = 0 ] && cmp -s "$dir/again.voc" "$dir/lesson.voc" ||
  fail "the export read back gave another vocabulary ($code: $out $err)"

headless --export lesson.voc --to x.txt --format word
[ "$code" = 2 ] && [ ! -e "$dir/x.txt" ] || fail "an unknown format ended with $code"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
cp "$dir/lesson.voc" "$e2e_root/lesson.before"
headless --import kanji.csv --into lesson.voc --skip-unrepresentable
[ "$code" = 1 ] && grep -q 'Tolvane is running in the folder' <<<"$err" ||
  fail "an import while Tolvane runs ended with $code: $err"
cmp -s "$dir/lesson.voc" "$e2e_root/lesson.before" || fail "the refused import changed lesson.voc"
end_program "$launcher" "$app_pid"
note "imported, imported again, refused, skipped, exported and read back, refused while running"
