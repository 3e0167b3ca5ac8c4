#!/usr/bin/env bash
# The built program under a real X server: a first start in an empty folder, the start
# messages answered with Enter, the program ended with Esc in the launcher, and the files it
# leaves checked byte for byte.
set -u
program=$1
fail() { echo "smoke: FAIL: $*"; exit 1; }
for tool in Xvfb xdotool cmp; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

dir=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# A display of our own, so parallel runs do not meet.
for n in $(seq 150 199); do
  if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ]; then display=":$n"; break; fi
done
[ -n "${display:-}" ] || fail "no free X display"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

cp "$program" "$dir/tolvane"
(cd "$dir" && QT_QPA_PLATFORM=xcb exec ./tolvane >"$dir/out.log" 2>&1) &
app_pid=$!

# Answers the next visible box titled "Tolvane!" with Enter, and waits until it is gone, so
# that the next box found is really the next one. Generous waits: CI machines can be loaded.
answer_box() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^Tolvane!$' 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      for _ in $(seq 50); do
        xdotool windowfocus --sync "$id" >/dev/null 2>&1
        xdotool key --window "$id" Return >/dev/null 2>&1
        for _ in $(seq 10); do
          xdotool search --onlyvisible --name '^Tolvane!$' 2>/dev/null | grep -qx "$id" || return 0
          sleep 0.1
        done
      done
      return 1
    fi
    sleep 0.1
  done
  return 1
}

for i in 1 2 3 4 5; do
  answer_box || fail "start message $i did not appear"
done

# The vocabulary window opens at the launcher's first activation.
vocab=""
for _ in $(seq 300); do
  vocab=$(xdotool search --onlyvisible --name '^Dynamic Vocabulary$' 2>/dev/null | head -n 1)
  [ -n "$vocab" ] && break
  sleep 0.1
done
[ -n "$vocab" ] || fail "the vocabulary window did not open on start"

launcher=$(xdotool search --onlyvisible --name '^Tolvane$' 2>/dev/null | head -n 1)
[ -n "$launcher" ] || fail "no launcher window"
xdotool windowfocus --sync "$launcher" >/dev/null 2>&1
xdotool key --window "$launcher" Escape >/dev/null 2>&1

for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Esc did not end the program"
wait "$app_pid" || fail "the program exited with an error"
app_pid=""

expect_bytes() {  # file, size, hex of the first bytes (the rest zero)
  local file=$1 size=$2 head=$3
  [ -f "$dir/$file" ] || fail "$file was not written"
  local expected
  expected=$(mktemp)
  printf "$head" >"$expected"
  head -c $((size - $(stat -c %s "$expected"))) /dev/zero >>"$expected"
  cmp -s "$dir/$file" "$expected" || fail "$file does not hold the expected $size bytes"
  rm -f "$expected"
}
expect_bytes voc.ini 289 ''
expect_bytes langset.cfg 344 '\x03LFS'
[ -f "$dir/dovaziva.dat" ] && [ ! -s "$dir/dovaziva.dat" ] || fail "no empty dovaziva.dat beside the program"
[ ! -e "$dir/setup.ini" ] || fail "setup.ini was written without OK"
echo "smoke: the first start under X answered its five messages, ended with Esc, left the right files"
