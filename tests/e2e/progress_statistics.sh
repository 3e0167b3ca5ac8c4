#!/usr/bin/env bash
# The answer history and the "Statistics" window: two answers on the Teacher page (one exact,
# one not) are kept at once in words.voc.history, Ctrl+T shows today's bar with them, and after
# a restart the window shows them again from the file. The file's bytes are checked record by
# record.
set -u
source "$(dirname "$0")/lib.sh" statistics "$1"

learner_folder
quiet_start_files "$dir"
# The Teacher page first.
printf '\x00' | dd of="$dir/voc.ini" bs=1 seek=288 conv=notrunc status=none
# house and home, both answered by Haus (hidden, so never asked itself).
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0043\000\001\002home\0072\005E\01000\0043\000\001\002Haus\0073\005G\010FF\0041\0042\000' \
  >"$dir/words.voc"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"

# One exact answer, one not: each opens the equivalents window, whose OK has the focus.
for answer in Haus Hxus; do
  click_at "$vocab" 200 331  # the answer field
  type_text "$vocab" "$answer"
  keys "$vocab" Return
  equls=$(wait_window 'Next equivalents\.\.\.') || fail "no equivalents window after $answer"
  keys "$equls" Return
  wait_gone "$equls" || fail "OK did not close the equivalents window"
done
[ -f "$dir/words.voc.history" ] || fail "the answers were not kept at once"

today=$(/usr/bin/python3 -c 'import datetime; print((datetime.date.today() - datetime.date(1899, 12, 30)).days)')
expect_statistics() {  # answered exact
  keys "$vocab" ctrl+t
  stats=$(wait_window Statistics) || fail "Ctrl+T opened no Statistics window"
  today_line="Today: $1 answered, $2 exact"
  labels=""
  wait_until 100 eval 'labels=$(window_labels Statistics "$app_pid"); grep -qx "$today_line" <<<"$labels"' ||
    fail "the Statistics window does not say \"$today_line\": $labels"
  grep -qx 'Words: 3, hidden: 1' <<<"$labels" || fail "the word counts are wrong: $labels"
  keys "$stats" Escape
  wait_gone "$stats" || fail "Esc did not close the Statistics window"
}
expect_statistics 2 1

# The exact answer raised a score: saved on closing.
keys "$vocab" Escape
expect_box 'Your score have hanged!, do you want to save changes?'
wait_gone "$vocab" || fail "the vocabulary window did not close"
end_program "$launcher" "$app_pid"

# The history: its header, two records of today, the exact one first (matched whole), then the
# other (Hxus against Haus: 3 of 4 letters, 75 %), each naming the word that was asked; the
# exact one is the word whose score rose.
/usr/bin/python3 - "$dir/words.voc.history" "$dir/words.voc" "$today" <<'PY' || fail "the history file is not as expected"
import struct, sys
data = open(sys.argv[1], "rb").read()
vocabulary = open(sys.argv[2], "rb").read()
today = int(sys.argv[3])
assert data[:16] == b"TOLVANE-ANSWERS\x01", data[:16]
assert struct.unpack("<I", data[16:20])[0] == 2 and len(data) == 40, data
first = struct.unpack("<iiBB", data[20:30])
second = struct.unpack("<iiBB", data[30:40])
assert first[0] == today and first[2:] == (100, 1), first
assert second[0] == today and second[2:] == (75, 0), second
assert {first[1], second[1]} == {1, 2}, (first, second)
raised = b"\x02house\x071\x05E\x0801" if first[1] == 1 else b"\x02home\x072\x05E\x0801"
assert raised in vocabulary, vocabulary
PY
cp "$dir/words.voc.history" "$e2e_root/history.before"

# A restart reads them back.
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher after the restart"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
expect_statistics 2 1
keys "$vocab" Escape
wait_gone "$vocab" || fail "the vocabulary window did not close"
end_program "$launcher" "$app_pid"
cmp -s "$dir/words.voc.history" "$e2e_root/history.before" || fail "looking at the statistics changed the history"
note "ok"
