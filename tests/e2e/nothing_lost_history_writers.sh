#!/usr/bin/env bash
# The answer history is appended to, never rewritten from memory: answers that another writer
# (a second copy on another machine, a sync tool) put into the file while Tolvane runs stay,
# before Tolvane's own. Five answers on disk, Tolvane answers once, the other writer's version
# with seven answers arrives, Tolvane answers again: nine answers, none lost. The day's answers
# keep one version of the file in backups/, not one per answer.
set -u
source "$(dirname "$0")/lib.sh" nothing_lost_history_writers "$1"

learner_folder 'Historie ✍'
quiet_start_files "$dir"
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0043\000\001\002home\0072\005E\01000\0043\000\001\002Haus\0073\005G\010FF\0041\0042\000' \
  >"$dir/words.voc"
printf '\x00' | dd of="$dir/voc.ini" bs=1 seek=288 conv=notrunc status=none
# A history of n answers to word 9 on day 1 (a day long past).
history_of() {  # n
  printf 'TOLVANE-ANSWERS\001'
  printf "\\x$(printf %02x "$1")\\000\\000\\000"
  for ((i = 0; i < $1; i++)); do printf '\001\000\000\000\011\000\000\000\062\000'; done
}
history_of 5 >"$dir/words.voc.history"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
answer() {
  click_at "$vocab" 200 331
  type_text "$vocab" Haus
  keys "$vocab" Return
  equls=$(wait_window 'Next equivalents\.\.\.') || fail "no equivalents window"
  keys "$equls" Return
  wait_gone "$equls" || fail "OK did not close the equivalents window"
}
answer
[ "$(stat -c %s "$dir/words.voc.history")" = $((20 + 6 * 10)) ] || fail "the first answer was not appended"
# The other writer's version: its own seven answers, without Tolvane's.
history_of 7 >"$e2e_root/theirs"
mv "$e2e_root/theirs" "$dir/words.voc.history"
answer
bytes=$(od -An -v -tu1 "$dir/words.voc.history" | tr -s ' \n' ' ')
[ "$(stat -c %s "$dir/words.voc.history")" = $((20 + 9 * 10)) ] || fail "the history holds: $bytes"
head -c 20 "$dir/words.voc.history" | tail -c 4 | od -An -tu4 | grep -qw 9 || fail "the history counts: $bytes"
# The seven of the other writer first, then Tolvane's two (word 1 or 2, exact).
for k in 7 8; do
  record=$(tail -c +$((21 + k * 10)) "$dir/words.voc.history" | head -c 10 | od -An -v -tu1 | tr -s ' ' ' ')
  case "$record" in
    *" 0 0 "[12]" 0 0 0 100 1") ;;
    *) fail "record $k is not Tolvane's answer: $record" ;;
  esac
done
versions=("$dir"/backups/words.voc.history.*)
[ ${#versions[@]} = 1 ] || fail "the day's answers kept ${#versions[@]} versions of the history"
keys "$launcher" Escape
expect_box 'Your score have hanged!, do you want to save changes?' n
wait_exit "$app_pid"
note ok
