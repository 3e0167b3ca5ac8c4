#!/usr/bin/env bash
# A vocabulary file that is no regular file (a link to /dev/urandom or /dev/zero, a FIFO with no
# writer) or is too large to hold (a 2 GB sparse file with a good header) does not hang the
# start: the usual message comes promptly, the launcher follows, and nothing is written into
# those files. The same for a task file and a notebook that are no regular files.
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

# The task file a link to a FIFO, the notebook a link to a character device (a null device of
# our own): the start and the notebook's OK report what they cannot read or write, hang on
# nothing, and leave the FIFO and the device as they were (a save must never put a regular file
# in their place, which as root would replace a device).
learner_folder special
quiet_start_files "$dir"
mkfifo "$e2e_root/task-fifo"
if mknod "$e2e_root/null-device" c 1 3 2>/dev/null; then
  rm -f "$dir/notebook.txt" "$dir/dovaziva.dat"
  ln -s "$e2e_root/task-fifo" "$dir/dovaziva.dat"
  ln -s "$e2e_root/null-device" "$dir/notebook.txt"
  started=$(date +%s)
  start_program "$dir" "${limit[@]}"
  # Boxes are answered until the launcher shows.
  for ((i = 0; i < 600; i++)); do
    id=$(window_id 'Tolvane!')
    if [ -n "$id" ]; then
      answer_box "$id"
      continue
    fi
    launcher=$(window_id Tolvane)
    [ -n "$launcher" ] && break
    sleep 0.1
  done
  [ -n "$launcher" ] || fail "(special) no launcher"
  keys "$launcher" F7
  for ((i = 0; i < 600; i++)); do
    id=$(window_id 'Tolvane!')
    [ -n "$id" ] && answer_box "$id" && continue
    notebook=$(window_id Notebook)
    [ -n "$notebook" ] && break
    sleep 0.1
  done
  [ -n "$notebook" ] || fail "(special) F7 opened no notebook"
  type_text "$notebook" notes
  press_button Notebook OK "$app_pid"
  id=$(wait_box) || fail "(special) OK into a device reported nothing"
  answer_box "$id"
  elapsed=$(($(date +%s) - started))
  [ "$elapsed" -le $((2 * bound)) ] || fail "(special) the start and the notebook took $elapsed s"
  # The notebook is still open with its text: the program's end tries to keep it once more,
  # and says again that it cannot.
  keys "$launcher" Escape
  id=$(wait_box) || fail "(special) the end did not try to keep the notes"
  answer_box "$id"
  # Then the learner chooses to end all the same (Yes).
  id=$(wait_box) || fail "(special) the end did not ask whether to end without the notes"
  answer_box "$id"
  wait_exit "$app_pid"
  [ "$app_status" = 0 ] || fail "(special) the program ended with status $app_status"
  runs=$((runs + 1))
  [ -p "$e2e_root/task-fifo" ] && [ "$(stat -c '%F %t:%T' "$e2e_root/null-device")" = "character special file 1:3" ] ||
    fail "(special) the FIFO or the device was replaced"
  [ "$(readlink "$dir/dovaziva.dat")" = "$e2e_root/task-fifo" ] && [ "$(readlink "$dir/notebook.txt")" = "$e2e_root/null-device" ] ||
    fail "(special) the links were replaced"
  kept=$((kept + 1))
  note "special: a FIFO task file and a device notebook, the launcher and the notebook's OK in $elapsed s"
else
  note "special: skipped, no device can be made here"
fi

summary "files that are no regular file or too large" "words.voc, dovaziva.dat, notebook.txt" \
  "words.voc a link to /dev/urandom, to /dev/zero, a FIFO, a 2 GB sparse file; dovaziva.dat a link to a FIFO and notebook.txt to a device" \
  "$runs" "$kept" 0
