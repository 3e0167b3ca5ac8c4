#!/usr/bin/env bash
# The learning options as a learner meets them: the Menu key in the answer field opens its
# context menu, where "Due words first", "Show the closest answer" and "Ignore case" are ticked
# (each saved in learning.ini at once), and the retention target 0.75 chosen from its submenu. A
# wrong answer, then the other word answered in other
# capitals: exact. Both words then rest until tomorrow, so the asking ends, also after
# "/reset". At the end the vocabulary holds the raised score and words.voc.schedule the two
# words' memory states (the defaults of the model, each word's stability and difficulty after
# its one answer), byte for byte.
set -u
source "$(dirname "$0")/lib.sh" learning_options "$1"

learner_folder
quiet_start_files "$dir"
# The Teacher page first.
voc_ini "$dir/voc.ini" words.voc English German 0
# house and Haus, each the other's answer.
vocabulary() {  # house-score Haus-score
  printf 'Vocabulary v0.1'
  printf '\001\002house\0071\005E\010%s\0042\000' "$1"
  printf '\001\002Haus\0072\005G\010%s\0041\000' "$2"
}
vocabulary 00 00 >"$dir/words.voc"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"

# The answer field, then its context menu by the Menu key; each option by its access key.
click_at "$vocab" 200 325
option() {  # access-keys learning.ini
  keys "$vocab" Menu
  # The menu holds the keyboard now: the keys go to it, without focusing the window again.
  sleep 0.5
  for key in $1; do
    xdotool key --clearmodifiers "$key" >/dev/null 2>&1 || fail "xdotool key $key failed"
    sleep 0.3
  done
  wanted=$2
  wait_until 100 eval '[ "$(cat "$dir/learning.ini" 2>/dev/null)" = "$wanted" ]' ||
    fail "after the option $1, learning.ini holds: $(cat "$dir/learning.ini" 2>&1)"
}
option d $'[Learning]\nDueWordsFirst=1\nShowClosestAnswer=0\nIgnoreCase=0\nIgnoreAccents=0\nSpeakAskedWord=0\nRetentionTarget=0.9'
option n $'[Learning]\nDueWordsFirst=1\nShowClosestAnswer=1\nIgnoreCase=0\nIgnoreAccents=0\nSpeakAskedWord=0\nRetentionTarget=0.9'
option s $'[Learning]\nDueWordsFirst=1\nShowClosestAnswer=1\nIgnoreCase=1\nIgnoreAccents=0\nSpeakAskedWord=0\nRetentionTarget=0.9'
# "Retention target" opens on its first choice, 0.70; the next is 0.75.
option "g Down Return" $'[Learning]\nDueWordsFirst=1\nShowClosestAnswer=1\nIgnoreCase=1\nIgnoreAccents=0\nSpeakAskedWord=0\nRetentionTarget=0.75'

log_lines() { window_lists 'Dynamic Vocabulary' "$app_pid" | grep -E '\[[0-9]+\]  = ' | tail -n 1; }

# A wrong answer, whichever word is asked: the equivalents window, closed by Return.
type_text "$vocab" zzz
keys "$vocab" Return
equivalents=$(wait_window 'Next equivalents\.\.\.') || fail "no equivalents window after the answer"
[ -n "${E2E_KEEP:-}" ] && mkdir -p "$E2E_KEEP" && import -window root "$E2E_KEEP/learning_options-closest.png"
keys "$equivalents" Return
wait_gone "$equivalents" || fail "Return did not close the equivalents window"
wait_until 100 eval '[ -n "$(log_lines)" ]' || fail "no log line after the wrong answer"
case $(log_lines) in
  *'house [0]  = Haus'*) first=house other=Haus answer=HOUSE ;;
  *'Haus [0]  = house'*) first=Haus other=house answer=hAUS ;;
  *) fail "the log reads: $(log_lines)" ;;
esac

# The wrong word rests until tomorrow: the other one is asked, and any capitals count.
type_text "$vocab" "$answer"
keys "$vocab" Return
equivalents=$(wait_window 'Next equivalents\.\.\.') || fail "no equivalents window after the exact answer"
keys "$equivalents" Return
wait_gone "$equivalents" || fail "Return did not close the equivalents window"
case $other in
  house) wait_until 100 eval 'log_lines | grep -q "house \[1\]  = Haus"' || fail "log: $(log_lines)" ;;
  Haus) wait_until 100 eval 'log_lines | grep -q "Haus \[1\]  = house"' || fail "log: $(log_lines)" ;;
esac

# Nothing is due and both words rest: the asking ends, and after "/reset" it ends again.
expect_box 'All words had been asked!, maybe; It'"'"'s depends on n-Treshold...'
press_button 'Dynamic Vocabulary' '/reset' "$app_pid"
click_at "$vocab" 200 325
type_text "$vocab" x
keys "$vocab" Return
expect_box 'No equivalent assigned to this word: x'
expect_box 'All words had been asked!, maybe; It'"'"'s depends on n-Treshold...'

keys "$vocab" Escape
expect_box 'Your score have hanged!, do you want to save changes?'
wait_gone "$vocab" || fail "Escape did not close the vocabulary window"
end_program "$launcher" "$app_pid"

# The files: the score of the exact answer, the options, and the two days.
if [ "$other" = house ]; then vocabulary 01 00; else vocabulary 00 01; fi >"$e2e_root/words.expected"
cmp -s "$dir/words.voc" "$e2e_root/words.expected" ||
  fail "words.voc at the end: $(od -c "$dir/words.voc" | head -8)"
[ "$(cat "$dir/learning.ini")" = $'[Learning]\nDueWordsFirst=1\nShowClosestAnswer=1\nIgnoreCase=1\nIgnoreAccents=0\nSpeakAskedWord=0\nRetentionTarget=0.75' ] ||
  fail "learning.ini at the end: $(cat "$dir/learning.ini")"
schedule_bytes() {  # today's day number
  /usr/bin/python3 - "$1" "$first" <<'PY'
import struct, sys
today, first = int(sys.argv[1]), sys.argv[2]
def fnv(text):
    h = 2166136261
    for b in text.encode():
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h
import math
# The model's defaults, not fitted; ids 1 (house) and 2 (Haus), each answered once today: the
# wrong one with the first stability of "Again", the exact one with that of "Good".
w = [0.212, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001, 1.8722, 0.1666, 0.796,
     1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542]
out = b"TolvaneSchedule\x02\x00" + struct.pack("<I", 0) + struct.pack("<21d", *w)
for id_, word in ((1, "house"), (2, "Haus")):
    grade = 1 if word == first else 3
    difficulty = min(max(w[4] - math.exp(w[5] * (grade - 1)) + 1, 1), 10)
    out += struct.pack("<iiffI", id_, today, w[grade - 1], difficulty, fnv(word))
sys.stdout.buffer.write(out)
PY
}
day_number() { /usr/bin/python3 -c 'import datetime; print((datetime.date.today() - datetime.date(1899, 12, 30)).days)'; }
today=$(day_number)
schedule_bytes "$today" >"$e2e_root/schedule.expected"
# Past midnight since the answers: yesterday's day is as good.
cmp -s "$dir/words.voc.schedule" "$e2e_root/schedule.expected" || {
  schedule_bytes $((today - 1)) >"$e2e_root/schedule.expected"
  cmp -s "$dir/words.voc.schedule" "$e2e_root/schedule.expected"
} || fail "words.voc.schedule at the end: $(od -An -tx1 "$dir/words.voc.schedule")"
note "options ticked by the Menu key, a wrong and an exact answer in other capitals, both words resting: the three files hold what they should"
