#!/usr/bin/env bash
# Versions kept while the clock was ahead (or on a machine in a later time zone) never make the
# retention remove the new ones: after 25 versions named in 2030 and five imports today, the
# five versions these saves replaced are all kept.
set -u
source "$(dirname "$0")/lib.sh" nothing_lost_clock_ahead "$1"

learner_folder
quiet_start_files "$dir"
mkdir -p "$dir/backups"
for n in $(seq -w 0 24); do
  printf 'Vocabulary v0.1' >"$dir/backups/words.voc.20300101-1200$n"
done
for n in 1 2 3 4 5; do
  printf 'English,German\nword%s,Wort%s\n' "$n" "$n" >"$dir/list$n.csv"
  (cd "$dir" && env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM= timeout 60 \
    ./tolvane --import "list$n.csv" --into words.voc >"$e2e_root/out" 2>&1) ||
    fail "import $n failed: $(cat "$e2e_root/out")"
done
# The version each import replaced holds the words of the imports before it.
for n in 1 2 3 4; do
  grep -lqa "word$n" "$dir"/backups/words.voc.* || fail "the words of import $n are in no kept version: $(ls "$dir/backups")"
done
[ "$(ls "$dir/backups" | wc -l)" = 20 ] || fail "$(ls "$dir/backups" | wc -l) versions kept, 20 expected"
note ok
