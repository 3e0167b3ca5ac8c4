#!/usr/bin/env bash
# The memory model's schedule as a learner's files meet it. A schedule of the old fixed ladder
# is turned into the model's state at the first look at the Teacher page: house from its three
# answers in the history, Haus (no answers there) due on the day the ladder had set, so both
# rest and the asking ends at once; the new
# file holds exactly those states, and the ladder's file is kept among the backups. Then a
# schedule whose stability is no number: kept aside, said once, and the vocabulary opens.
set -u
source "$(dirname "$0")/lib.sh" memory_model "$1"

learner_folder
quiet_start_files "$dir"
voc_ini "$dir/voc.ini" words.voc English German 0
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0042\000\001\002Haus\0072\005G\01000\0041\000' \
  >"$dir/words.voc"
printf '[Learning]\nDueWordsFirst=1\n' >"$dir/learning.ini"
today=$(/usr/bin/python3 -c 'import datetime; print((datetime.date.today() - datetime.date(1899, 12, 30)).days)')

/usr/bin/python3 - "$today" "$dir" <<'PY'
import struct, sys
today, folder = int(sys.argv[1]), sys.argv[2]
def fnv(text):
    h = 2166136261
    for b in text.encode():
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h
# The ladder: house due today at step 2, Haus due in three days at step 3.
ladder = b"TolvaneSchedule\x01"
ladder += struct.pack("<iiBI", 1, today, 2, fnv("house"))
ladder += struct.pack("<iiBI", 2, today + 3, 3, fnv("Haus"))
open(folder + "/words.voc.schedule", "wb").write(ladder)
open(folder + "/ladder.expected", "wb").write(ladder)
# house: exact four days ago, wrong three days ago, exact yesterday.
answers = [(today - 4, 1, 100, 1), (today - 3, 1, 20, 0), (today - 1, 1, 100, 1)]
history = b"TOLVANE-ANSWERS\x01" + struct.pack("<I", len(answers))
for day, word, match, exact in answers:
    history += struct.pack("<iiBB", day, word, match, exact)
open(folder + "/words.voc.history", "wb").write(history)
PY

expected_schedule() {  # today
  /usr/bin/python3 - "$1" <<'PY'
import math, struct, sys
today = int(sys.argv[1])
w = [0.212, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001, 1.8722, 0.1666, 0.796,
     1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542]
def fnv(text):
    h = 2166136261
    for b in text.encode():
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h
clamp = lambda x, lo, hi: min(max(x, lo), hi)
def recall(t, s):
    f = 0.9 ** (-1 / w[20]) - 1
    return (1 + f * t / s) ** -w[20]
def start(g):
    return w[g - 1], clamp(w[4] - math.exp(w[5] * (g - 1)) + 1, 1, 10)
def step(s, d, t, g):
    r = recall(t, s)
    if g == 1:
        s = min(w[11] * d ** -w[12] * ((s + 1) ** w[13] - 1) * math.exp((1 - r) * w[14]),
                s / math.exp(w[17] * w[18]))
    else:
        s = s * (math.exp(w[8]) * (11 - d) * s ** -w[9] * (math.exp((1 - r) * w[10]) - 1) + 1)
    nd = d + (10 - d) * (-w[6] * (g - 3)) / 9
    nd = w[7] * ((w[4] - math.exp(w[5] * 3) + 1) - nd) + nd
    return s, clamp(nd, 1, 10)
# house replayed: exact, wrong a day later, exact two days after that.
s, d = start(3)
s, d = step(s, d, 1, 1)
s, d = step(s, d, 2, 3)
out = b"TolvaneSchedule\x02\x00" + struct.pack("<I", 0) + struct.pack("<21d", *w)
out += struct.pack("<iiffI", 1, today - 1, s, d, fnv("house"))
# Haus from the ladder: answered the ladder's interval (4 days) before its day, the stability
# that brings it back on that day.
out += struct.pack("<iiffI", 2, today + 3 - 4, 3.5, start(3)[1], fnv("Haus"))
sys.stdout.buffer.write(out)
PY
}

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
# Both words rest now (house until its recall falls below 0.9, Haus until the ladder's day).
expect_box 'All words had been asked!, maybe; It'"'"'s depends on n-Treshold...'
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
wait_until 100 eval '[ "$(head -c 16 "$dir/words.voc.schedule" | tail -c 1 | od -An -tx1 | tr -d " ")" = 02 ]' ||
  fail "the ladder's schedule was not turned into the model's: $(od -An -tx1 "$dir/words.voc.schedule" | head -2)"
expected_schedule "$today" >"$e2e_root/schedule.expected"
# Nothing in it depends on the day of the start: the days are the history's and the ladder's.
cmp -s "$dir/words.voc.schedule" "$e2e_root/schedule.expected" || fail "words.voc.schedule after the migration: $(od -An -tx1 "$dir/words.voc.schedule" | tail -3)"
found=""
for version in "$dir"/backups/words.voc.schedule.*; do
  cmp -s "$version" "$dir/ladder.expected" && found=$version
done
[ -n "$found" ] || fail "the ladder's file is not among the backups: $(ls "$dir/backups" 2>&1)"
no_box || fail "a box is open after the migration: $(box_text "$(window_id 'Tolvane!')")"
keys "$vocab" Escape
wait_gone "$vocab" || fail "Escape did not close the vocabulary window"
end_program "$launcher" "$app_pid"

# A stability that is no number (a float's NaN bits): no schedule of ours.
/usr/bin/python3 - "$dir/words.voc.schedule" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[189 + 8:189 + 12] = b"\x00\x00\xc0\x7f"
open(path, "wb").write(bytes(data))
PY
cp "$dir/words.voc.schedule" "$e2e_root/nan.schedule"
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher at the second start"
keys "$launcher" F5
box=$(wait_box) || fail "the schedule that is no number was not said"
text=$(box_text "$box")
case $text in
  *'starts the schedule of the words afresh.'*) ;;
  *) fail "the box said \"$text\"" ;;
esac
answer_box "$box"
vocab=$(wait_window 'Dynamic Vocabulary') || fail "no vocabulary window after the box"
aside=("$dir"/words.voc.schedule.unreadable-*)
[ -f "${aside[0]}" ] && cmp -s "${aside[0]}" "$e2e_root/nan.schedule" ||
  fail "the file was not kept aside as it was: $(ls "$dir" 2>&1)"
no_box || fail "a second box: $(box_text "$(window_id 'Tolvane!')")"
keys "$vocab" Escape
wait_gone "$vocab" || fail "Escape did not close the vocabulary window"
end_program "$launcher" "$app_pid"
note "a ladder's schedule turned into the model's states byte for byte, its file kept in backups/; a stability that is no number kept aside and said once"
