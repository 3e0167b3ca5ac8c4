#!/usr/bin/env bash
# A vocabulary of 30 million records loads into nearly all the address space the program may
# have; its lists and the first question then need more. The learner sees "Out of memory",
# the program goes on, the file is unchanged and Esc ends the program normally.
#
# The address space is measured, not guessed: a first run without a limit tells how much the
# program holds once the vocabulary is loaded (its address space when the launcher shows; the
# start makes the lists' order meanwhile, which needs more while it is made); the second run gets
# that and 8 MiB more, so that the load fits and the lists and the question do not. The
# first 15 million records are hidden words, never asked, and the last 15 million empty words
# (bytes 01): the word asked lies in the second half, and counting it needs 60 MB or more
# whichever it is. One malloc arena keeps the two runs alike.
set -u
source "$(dirname "$0")/lib.sh" out_of_memory "$1"
command -v prlimit >/dev/null || fail "prlimit is missing (util-linux)"
if $e2e_sanitized; then
  note "skipped: a program built with AddressSanitizer takes no limit of its address space"
  exit 77
fi
export MALLOC_ARENA_MAX=1

learner_folder
quiet_start_files "$dir"
{
  printf 'Vocabulary v0.1'
  yes $'\001\010FF' | tr -d '\n' | head -c 60000000
  head -c 14999999 /dev/zero | tr '\0' '\001'
  # The last record whole, as the writer ends one: a file ending in an empty one was cut.
  printf '\001\010FF'
} >"$dir/words.voc"
cp "$dir/words.voc" "$e2e_root/words.before"

start_program "$dir"
launcher=$(wait_launcher 900) || fail "the 30 million records did not load without a limit"
no_box || fail "a box at the start without a limit: $(box_text "$(window_id 'Tolvane!')")"
held_kib=$(awk '/^VmSize:/ { print $2 }' "/proc/$app_pid/status")
[ -n "$held_kib" ] || fail "no VmSize for the program"
end_program "$launcher" "$app_pid"
limit=$(((held_kib + 8 * 1024) * 1024))
note "the start holds $((held_kib / 1024)) MiB; the limited run gets $((limit / 1048576)) MiB"

start_program "$dir" prlimit --as="$limit"
launcher=$(wait_launcher 900) || fail "no launcher under the limit"
no_box || fail "under the limit the start said: $(box_text "$(window_id 'Tolvane!')")"
keys "$launcher" F5
# Going through 30 million words takes a while on a busy machine before the question fails.
wait_box 900 >/dev/null || fail "no box within 90 s of F5; visible windows: $(visible_windows)"
expect_box 'Out of memory'
# The program goes on: its windows take keys, the vocabulary window closes with Esc (nothing
# changed, so no question), and Esc in the launcher ends it with status 0.
vocab=$(wait_window 'Dynamic Vocabulary') || fail "no vocabulary window after the box"
keys "$vocab" Escape
wait_gone "$vocab" || fail "the vocabulary window did not close on Esc after the box"
no_box || fail "closing the vocabulary window asked: $(box_text "$(window_id 'Tolvane!')")"
end_program "$launcher" "$app_pid"
cmp -s "$dir/words.voc" "$e2e_root/words.before" || fail "words.voc changed"
kept=1

summary "out of memory at the first question" "words.voc" \
  "30 million records (half hidden) under an address space 8 MiB above what the start holds, then F5" 1 "$kept" 0
