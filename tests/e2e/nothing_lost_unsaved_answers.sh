#!/usr/bin/env bash
# Answers that a full disk kept from their files are named before a put-back drops them: two
# answers on the Teacher page are saved, the disk is then full, a third answer stays in memory
# (both boxes say so), and the Restore window's question for the schedule and for the answer
# history ends with "Changes not saved yet are lost.". No keeps the file; Yes on the disk that
# is still full fails, is said, and changes nothing. The disk is the write-budget shim of the
# fault tests, preloaded into the program.
set -u
source "$(dirname "$0")/lib.sh" unsaved_answers "$1"
shim="$(dirname "$1")/tests/faults/libwrite_budget.so"
[ -f "$shim" ] || fail "the write-budget shim is not built: $shim"

learner_folder '単語 😀'
quiet_start_files "$dir"
# The vocabulary in a folder of its own, "Wörter" (ö is F6 in voc.ini's code page), so that the
# shim counts its files only; the Teacher page first.
{
  printf '\x10W\xf6rter/words.voc'
  head -c $((255 - 16)) /dev/zero
  lp_string English 15
  lp_string German 15
  printf '\x00'
} >"$dir/voc.ini"
words="$dir/Wörter"
mkdir "$words" && rm "$dir/words.voc"
# house, home and dwelling, all answered by Haus (hidden, so never asked itself).
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0043\000\001\002home\0072\005E\01000\0043\000\001\002dwelling\0074\005E\01000\0043\000\001\002Haus\0073\005G\010FF\0041\0042\0044\000' \
  >"$words/words.voc"

# Learned on before: one answer in the history, kept in backups/ today already (the history
# is kept once a day, before that day's answers), and a schedule of the three words.
printf 'TOLVANE-ANSWERS\001\001\000\000\000\001\000\000\000\004\000\000\000\144\001' >"$words/words.voc.history"
mkdir "$words/backups"
cp "$words/words.voc.history" "$words/backups/words.voc.history.$(date +%Y%m%d)-000000"
printf 'TolvaneSchedule\001\001\000\000\000\001\000\000\000\000\000\000\000\000\002\000\000\000\001\000\000\000\000\000\000\000\000\004\000\000\000\001\000\000\000\000\000\000\000\000' \
  >"$words/words.voc.schedule"
# Room for the first two answers' saves and no more: each answer appends 14 bytes to the
# history (its record and the count) and writes the schedule's 249 (the model's header and
# three records); the first writes it once more before, the ladder's file turned into the
# model's.
# A sanitizer build lets the shim come before its runtime.
start_program "$dir" env LD_PRELOAD="$shim" FAULT_DIR="$words" FAULT_WRITE_BUDGET=775 \
  FAULT_REPORT="$e2e_root/shim.report" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
answer() {  # text
  click_at "$vocab" 200 331  # the answer field
  type_text "$vocab" "$1"
  keys "$vocab" Return
}
close_equivalents() {
  equls=$(wait_window 'Next equivalents\.\.\.') || fail "no equivalents window"
  keys "$equls" Return
  wait_gone "$equls" || fail "OK did not close the equivalents window"
}
for text in Haus Hxus; do
  answer "$text"
  close_equivalents
done
cp "$words/words.voc.history" "$e2e_root/history.two"
cp "$words/words.voc.schedule" "$e2e_root/schedule.two"
kept_history=("$words"/backups/words.voc.history.*)
[ ${#kept_history[@]} = 1 ] || fail "the answers of a day kept ${#kept_history[@]} versions of the history"
[ "$(stat -c %s "$words/words.voc.history")" = 50 ] || fail "the two answers were not appended to the history"

# The disk is full now: the third answer's saves fail, each said once.
answer Haus
said=""
for _ in 1 2; do
  box=$(wait_box) || fail "the failed saves were not said; said: $said"
  said+="$(box_text "$box");"
  answer_box "$box"
done
grep -q '"Wörter/words.voc.schedule" could not be saved\. ' <<<"$said" || fail "the schedule's failure was not said: $said"
grep -q 'The answer history could not be saved: ' <<<"$said" || fail "the history's failure was not said: $said"
close_equivalents
cmp -s "$words/words.voc.history" "$e2e_root/history.two" || fail "the history file changed on a full disk"

keys "$vocab" alt+v
sleep 0.3  # the page changes
press_button 'Dynamic Vocabulary' Setup "$app_pid"
setup=$(wait_window 'Vocabulary Setup') || fail "no setup window"
keys "$setup" ctrl+r
restore=$(wait_window 'Restore') || fail "Ctrl+R opened no Restore window"
# The schedule is the eighth file, the history the ninth.
ask_put_back() {  # downs name
  keys "$restore" alt+f Home
  for ((i = 0; i < $1; i++)); do keys "$restore" Down; done
  sleep 0.3  # the version list is filled
  keys "$restore" alt+v Home space alt+r
  box=$(wait_box) || fail "Restore asked nothing for $2"
  text=$(box_text "$box")
  case $text in
    "Put back \"$2\" as it was on "*'? Its present version is kept as a backup. Changes not saved yet are lost.') ;;
    *) fail "the question for $2 said \"$text\"" ;;
  esac
}
ask_put_back 7 Wörter/words.voc.schedule
answer_box "$box" Escape
cmp -s "$words/words.voc.schedule" "$e2e_root/schedule.two" || fail "No changed the schedule file"
# Yes on the still full disk: the put-back fails, is said with the folder's name as it is, and
# leaves file and answers alone.
ask_put_back 8 Wörter/words.voc.history
answer_box "$box" Return
box=$(wait_box) || fail "the failed put-back was not said"
text=$(box_text "$box")
# The folder's name (単語 😀) as the learner gave it.
[ "$text" = "Cannot write file \"$words/words.voc.history\". No space left on device." ] ||
  fail "the failed put-back said \"$text\""
answer_box "$box"
cmp -s "$words/words.voc.history" "$e2e_root/history.two" || fail "the failed put-back changed the history"
keys "$restore" Escape
wait_gone "$restore" || fail "Esc did not close the Restore window"
keys "$setup" alt+o
wait_gone "$setup" || fail "OK did not close the setup window"
no_box || fail "a box is still open"
kill "$app_pid"
summary "full disk, then Restore" "words.voc.schedule, words.voc.history" \
  "an answer's two saves on a full disk, the loss named at both put-backs, No, then Yes on the full disk" \
  3 3 0
note "the unsaved answers were named before the put-back; No kept the file, Yes failed whole"
