#!/usr/bin/env bash
# A vocabulary file that is no regular file (a link to /dev/urandom or /dev/zero, a FIFO with no
# writer) or is too large to hold (a 2 GB sparse file with a good header) does not hang the
# start: the usual message comes promptly, the launcher follows, and nothing is written into
# those files.
set -u
source "$(dirname "$0")/lib.sh" bounded_reads "$1"

bound=30  # seconds from the start to the launcher; the reads that hang never get there
# An address space of 8 GiB: a read that never ends must not take the machine with it.
limit=(prlimit --as=$((8 << 30)))
$e2e_sanitized && limit=()
runs=0 kept=0
# Kind | the message at start.
while IFS='|' read -r kind message; do
  learner_folder "$kind"
  quiet_start_files "$dir"
  rm -f "$dir/words.voc"
  case $kind in
    urandom) ln -s /dev/urandom "$dir/words.voc" ;;
    zero) ln -s /dev/zero "$dir/words.voc" ;;
    fifo) mkfifo "$dir/words.voc" ;;
    sparse)
      printf 'Vocabulary v0.1\001\002house\0071\005E\01000' >"$dir/words.voc"
      truncate -s 2G "$dir/words.voc"
      ;;
  esac
  before=$(stat -c '%F %s %Y %N' "$dir/words.voc")
  [ "$kind" = sparse ] && head -c 64 "$dir/words.voc" >"$e2e_root/head.before"

  started=$(date +%s)
  start_program "$dir" "${limit[@]}"
  expect_box "$message"
  launcher=$(wait_launcher) || fail "($kind) no launcher after \"$message\""
  elapsed=$(($(date +%s) - started))
  [ "$elapsed" -le "$bound" ] || fail "($kind) the launcher came after $elapsed s"
  end_program "$launcher" "$app_pid"
  runs=$((runs + 1))

  [ "$(stat -c '%F %s %Y %N' "$dir/words.voc")" = "$before" ] ||
    fail "($kind) words.voc changed: $before -> $(stat -c '%F %s %Y %N' "$dir/words.voc")"
  if [ "$kind" = sparse ]; then
    head -c 64 "$dir/words.voc" | cmp -s - "$e2e_root/head.before" || fail "(sparse) its first bytes changed"
    [ "$(du -k "$dir/words.voc" | cut -f1)" -lt 1024 ] || fail "(sparse) its holes were filled"
  fi
  kept=$((kept + 1))
  note "$kind: \"$message\" and the launcher after $elapsed s"
done <<'CASES'
urandom|Vocabulary file not exist
zero|Vocabulary file not exist
fifo|Vocabulary file not exist
sparse|Out of memory
CASES

summary "vocabulary that is no regular file or too large" "words.voc" \
  "a link to /dev/urandom, a link to /dev/zero, a FIFO, a 2 GB sparse file at start" "$runs" "$kept" 0
