#!/usr/bin/env bash
# The Study window with real keys: Ctrl+L in the vocabulary window opens it, and 20 words are
# studied in each way of asking (Ctrl+1 flashcards, Ctrl+2 multiple choice, Ctrl+3 typed), two
# of them answered wrong. After each, Esc closes the window, which saves the vocabulary: its
# bytes are checked with the scores the right answers raised, and the answer history record by
# record (day, word, match, exact, way of asking, grade). Prints the seconds from the key that
# ends each review to the next word, per way of asking.
set -u
source "$(dirname "$0")/lib.sh" study "$1"

learner_folder
quiet_start_files "$dir"
# Sixty English words en01.. with their German words de01.., linked both ways; new words enough
# for the three sessions of the day.
/usr/bin/python3 - "$dir/words.voc" <<'PY'
import sys
out = bytearray(b"Vocabulary v0.1")
for i in range(1, 61):
    en, de = 2 * i - 1, 2 * i
    out += b"\x01\x02en%02d\x07%X\x05E\x0800\x04%X\x00" % (i, en, de)
    out += b"\x01\x02de%02d\x07%X\x05G\x0800\x04%X\x00" % (i, de, en)
open(sys.argv[1], "wb").write(out)
PY
printf '[Study]\nNewWordsPerDay=100\n' >"$dir/study.ini"
: >"$e2e_root/answers"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"

study_mode() {  # mode key
  local mode=$1 key=$2 study out
  keys "$vocab" ctrl+l
  study=$(wait_window Study) || fail "Ctrl+L opened no Study window"
  keys "$study" "$key"
  sleep 0.3
  focus "$study"
  out=$(/usr/bin/python3 "$e2e_dir/study_driver.py" "$app_pid" "$mode" 20 3 11 2>&1) ||
    fail "studying by $mode: $out"
  printf '%s\n' "$out" | sed -n '/^en/s/^/'"$mode"' /p' >>"$e2e_root/answers"
  printf '%s\n' "$out" | grep '^xdotool' >"$e2e_root/xdotool"
  no_box || fail "a box opened while studying by $mode"
  keys "$study" Escape
  wait_gone "$study" || fail "Esc did not close the Study window"
  check_files
}

today=$(/usr/bin/python3 -c 'import datetime; print((datetime.date.today() - datetime.date(1899, 12, 30)).days)')
check_files() {
  /usr/bin/python3 - "$dir/words.voc" "$dir/words.voc.history" "$e2e_root/answers" "$today" <<'PY' ||
import struct, sys
vocabulary = open(sys.argv[1], "rb").read()
history = open(sys.argv[2], "rb").read()
answers = [line.split() for line in open(sys.argv[3])]
today = int(sys.argv[4])
modes = {"typed": 0, "flashcards": 1, "choice": 2}
assert history[:16] == b"TOLVANE-ANSWERS\x01", history[:16]
count = struct.unpack("<I", history[16:20])[0]
assert count == len(answers) and len(history) == 20 + 10 * count, (count, len(answers))
scores = {}
for n, (mode, word, right, grade, _) in enumerate(answers):
    day, wid, match, flags = struct.unpack("<iiBB", history[20 + 10 * n:30 + 10 * n])
    right, grade = right == "1", int(grade)
    want = (1 if right else 0) | modes[mode] << 1 | grade << 3
    assert day == today and wid == 2 * int(word[2:]) - 1, (n, day, wid, word)
    assert flags == want, (n, word, flags, want)
    assert match == (100 if right else 0), (n, word, match)
    if right:
        scores[word] = scores.get(word, 0) + 1
expected = bytearray(b"Vocabulary v0.1")
for i in range(1, 61):
    en, de = 2 * i - 1, 2 * i
    expected += b"\x01\x02en%02d\x07%X\x05E\x08%02X\x04%X\x00" % (i, en, scores.get("en%02d" % i, 0), de)
    expected += b"\x01\x02de%02d\x07%X\x05G\x0800\x04%X\x00" % (i, de, en)
assert vocabulary == bytes(expected), "the vocabulary's bytes differ"
PY
    fail "the files after studying are not as expected"
}

study_mode flashcards ctrl+1
study_mode choice ctrl+2
study_mode typed ctrl+3

# The Study window saved the scores; the vocabulary window's question may save them again.
keys "$vocab" Escape
expect_box 'Your score have hanged!, do you want to save changes?'
wait_gone "$vocab" || fail "the vocabulary window did not close"
end_program "$launcher" "$app_pid"
check_files
grep -qx 'Mode=2' "$dir/study.ini" || fail "study.ini does not keep the way of asking: $(cat "$dir/study.ini")"

# Seconds per review, key to the next word, per way of asking.
/usr/bin/python3 - "$e2e_root/answers" "$e2e_root/xdotool" <<'PY'
import statistics, sys
by = {}
for mode, word, right, grade, seconds in (line.split() for line in open(sys.argv[1])):
    by.setdefault(mode, []).append(float(seconds) * 1000)
xdotool = float(open(sys.argv[2]).read().split()[1]) * 1000
for mode, ms in by.items():
    ms.sort()
    print("study: review %-10s key to next word: median %.1f ms, 90th %.1f ms, most %.1f ms "
          "(%d reviews; starting xdotool alone %.1f ms)"
          % (mode, statistics.median(ms), ms[int(len(ms) * 0.9) - 1], ms[-1], len(ms), xdotool))
PY
note "ok"
