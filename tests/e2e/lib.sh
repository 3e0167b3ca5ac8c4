# The harness of the black-box tests: the built program under an X server of its own, driven
# as a learner drives it. Sourced by every script in this folder:
#   source "$(dirname "$0")/lib.sh" "<name>" "$program"
# Every wait waits for an event (a window appears or goes, a process ends) with a generous
# bound, so that a loaded CI machine slows a test down but does not fail it.

e2e_name=$1
e2e_program=$(readlink -f "$2")
e2e_root=""
e2e_xvfb_pid=""
e2e_bus_pid=""
e2e_dir=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
e2e_pids=()

fail() {
  echo "$e2e_name: FAIL: $*"
  # A box left open often says why.
  local id pid
  if [ -n "${DISPLAY:-}" ] && id=$(window_id 'Tolvane!') && [ -n "$id" ] &&
    pid=$(xdotool getwindowpid "$id" 2>/dev/null); then
    echo "$e2e_name: a box is open: \"$(/usr/bin/python3 "$e2e_dir/screen_reader.py" "$pid")\""
  fi
  if [ -n "$e2e_root" ] && [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
    # What the screen showed, for whoever reads the log: kept when E2E_KEEP names a folder.
    if [ -n "${E2E_KEEP:-}" ]; then
      mkdir -p "$E2E_KEEP"
      import -window root "$E2E_KEEP/$e2e_name-fail.png" 2>/dev/null &&
        echo "$e2e_name: the screen is in $E2E_KEEP/$e2e_name-fail.png"
    fi
  fi
  exit 1
}
note() { echo "$e2e_name: $*"; }

e2e_cleanup() {
  local pid
  for pid in "${e2e_pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  [ -n "$e2e_xvfb_pid" ] && kill "$e2e_xvfb_pid" 2>/dev/null
  # The accessibility bus and its launcher end with the session bus they hang on.
  [ -n "$e2e_bus_pid" ] && kill "$e2e_bus_pid" 2>/dev/null
  [ -n "$e2e_root" ] && chmod -R u+rwX "$e2e_root" 2>/dev/null
  [ -n "$e2e_root" ] && rm -rf "$e2e_root"
}
trap e2e_cleanup EXIT
trap 'exit 1' INT TERM HUP

for tool in Xvfb xdotool xmodmap xclip cmp setpriv dbus-daemon /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
[ -x "$e2e_program" ] || fail "no program at $2"

e2e_root=$(mktemp -d /tmp/tolvane-e2e.XXXXXX) || fail "no temporary folder"
# What the program keeps per device (its id, the versions last in sync): this run's own.
export XDG_STATE_HOME=$e2e_root/state

# A program built with AddressSanitizer reserves terabytes of address space for its shadow, so
# a limit of the address space cannot be put on it.
e2e_sanitized=false
ldd "$e2e_program" 2>/dev/null | grep -q 'libasan' && e2e_sanitized=true

# An X server of our own: Xvfb picks a free display and writes its number to the pipe, so
# parallel tests never meet and nothing is guessed.
e2e_start_x() {
  local fifo=$e2e_root/displayfd number=""
  mkfifo "$fifo" || fail "no pipe for Xvfb"
  # Every process of ours dies with this script, also when a timeout kills it outright.
  setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$fifo" >"$e2e_root/xvfb.log" 2>&1 &
  e2e_xvfb_pid=$!
  read -r -t 60 number <"$fifo"
  rm -f "$fifo"
  [ -n "$number" ] || fail "Xvfb did not start: $(cat "$e2e_root/xvfb.log")"
  export DISPLAY=":$number"
  # The clipboard needs no window manager; the program's windows take the focus we give them.
  unset WAYLAND_DISPLAY
}
e2e_start_x

# A session bus of our own, so that the program's windows are published on an accessibility
# bus of our own (the box texts are read from there, as a screen reader reads them).
e2e_start_bus() {
  local fifo=$e2e_root/busfd address=""
  export XDG_RUNTIME_DIR=$e2e_root/run
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  mkfifo "$fifo" || fail "no pipe for the session bus"
  setpriv --pdeathsig KILL dbus-daemon --session --nofork --print-address=3 3>"$fifo" >/dev/null 2>&1 &
  e2e_bus_pid=$!
  read -r -t 60 address <"$fifo"
  rm -f "$fifo"
  [ -n "$address" ] || fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS=$address
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  # Asking for the desktop starts the accessibility bus and its registry now, before the
  # program looks for them at its start.
  /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")
from gi.repository import Atspi; Atspi.get_desktop(0).get_child_count()' >/dev/null 2>&1 ||
    fail "no accessibility bus (scripts/install-deps installs python3-gi, gir1.2-atspi-2.0, at-spi2-core)"
}
e2e_start_bus

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_until() {
  local tries=$1
  shift
  local i
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# --- The learner's folder ---------------------------------------------------------------

# A fresh folder under the test's root (a name of the caller's choice, any characters) with
# the program copied in, as `make run` installs it. Prints nothing; sets $dir.
learner_folder() {
  dir=$e2e_root/${1:-learner}
  mkdir -p "$dir" || fail "cannot make $dir"
  cp "$e2e_program" "$dir/tolvane" || fail "cannot copy the program to $dir"
}

# A length-prefixed string of the fixed records: the length byte and the characters, then
# zeros up to the room.
lp_string() {  # text room
  local text=$1 room=$2
  printf "\\x$(printf %02x ${#text})%s" "$text"
  head -c $((room - ${#text})) /dev/zero
}

# voc.ini naming a vocabulary and its two languages, with a page first: 0 the Teacher, 1 "My
# Vocabulary".
voc_ini() {  # file vocabulary first-language second-language page
  {
    lp_string "$2" 255
    lp_string "$3" 15
    lp_string "$4" 15
    printf "\\x0$5"
  } >"$1"
}

# The files of a learner who used the program before, so that it starts without a message:
# voc.ini naming words.voc with the languages "English" and "German" and the page "My
# Vocabulary" first, words.voc with no words, langset.cfg with those two languages (ids E and
# G), setup.ini opening no tool, an empty task file and an empty notebook.
quiet_start_files() {  # folder
  local d=$1
  voc_ini "$d/voc.ini" words.voc English German 1
  printf 'Vocabulary v0.1' >"$d/words.voc"
  {
    printf '\x03LFS'
    printf 'EG'
    head -c 18 /dev/zero
    lp_string English 15
    lp_string German 15
    head -c $((18 * 16)) /dev/zero
  } >"$d/langset.cfg"
  printf '\x03' >"$d/setup.ini"
  : >"$d/dovaziva.dat"
  : >"$d/notebook.txt"
  [ "$(stat -c %s "$d/voc.ini")" = 289 ] && [ "$(stat -c %s "$d/langset.cfg")" = 344 ] ||
    fail "the quiet-start files have the wrong sizes"
}

# The word texts of a vocabulary file (a classic one), sorted, on one line.
vocabulary_words() {  # file
  /usr/bin/python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
found = []
for record in data.split(b'\x01')[1:]:
    start = record.find(b'\x02')
    end = start + 1
    while end < len(record) and record[end] >= 9:
        end += 1
    found.append(record[start + 1:end].decode('latin-1'))
print(' '.join(sorted(found)))
PY
}

# --- The program --------------------------------------------------------------------------

# Starts the program in folder $1 (its working directory, the program in it); extra arguments
# are a command put in front of it (prlimit ...). Sets $app_pid and $app_log.
start_program() {  # folder [wrapper...]
  local d=$1
  shift
  start_program_from "$d" ./tolvane "$@"
}
# Starts program $2 with folder $1 as its working directory, with the arguments of the array
# app_args when the caller sets it.
start_program_from() {  # folder program [wrapper...]
  local d=$1 program=$2
  shift 2
  app_log=$e2e_root/program.$RANDOM.log
  # A fixed locale, so that no machine setting changes the dates of the task dialogs.
  (cd "$d" && LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb exec setpriv --pdeathsig KILL "$@" "$program" \
    ${app_args[@]+"${app_args[@]}"} >"$app_log" 2>&1) &
  app_pid=$!
  e2e_pids+=("$app_pid")
}

# Waits for the program $1 to end (up to $2 tenths of a second, 300 unless given); sets
# $app_status to its exit status. Fails when it does not end.
wait_exit() {  # pid [tenths]
  local pid=$1 tries=${2:-300}
  wait_until "$tries" eval '! kill -0 '"$pid"' 2>/dev/null' || fail "the program (pid $pid) did not end"
  wait "$pid"
  app_status=$?
}

# The id of the visible window whose title is exactly $1, waiting for it up to $2 tenths of a
# second (300 unless given). Titles are regular expressions for xdotool: callers escape.
window_id() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
wait_window() {  # title [tenths]
  local title=$1 tries=${2:-300} i id
  for ((i = 0; i < tries; i++)); do
    id=$(window_id "$title")
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Waits until window $1 is no longer visible.
wait_gone() {  # id [tenths]
  local id=$1 tries=${2:-300}
  wait_until "$tries" eval '! xdotool search --onlyvisible --name "" 2>/dev/null | grep -qx '"$id"
}

# Gives the keyboard focus to window $1 and waits until the X server says it has it; the
# keys that follow are real key presses (XTEST), not events sent to a window.
focus() {  # id
  local id=$1 i
  for ((i = 0; i < 50; i++)); do
    # On top too, so that a click lands on it and not on a window of another copy.
    xdotool windowraise "$id" >/dev/null 2>&1
    xdotool windowfocus --sync "$id" >/dev/null 2>&1
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
    sleep 0.1
  done
  fail "window $id did not take the focus"
}

# Real key presses into window $1 (focused first).
keys() {  # id key...
  local id=$1
  shift
  focus "$id"
  xdotool key --clearmodifiers --delay 30 "$@" >/dev/null 2>&1 || fail "xdotool key $* failed"
}
# The keysym names (U+hex) of the characters of the texts that the keyboard lacks.
e2e_unmapped() {  # text...
  local names
  names=$(/usr/bin/python3 -c 'import sys
seen = []
for c in "".join(sys.argv[1:]):
    if ord(c) > 0x7e and c not in seen:
        seen.append(c)
print(" ".join("U%04X" % ord(c) for c in seen))' "$@")
  local mapped name
  mapped=$(xmodmap -pke 2>/dev/null)
  for name in $names; do
    grep -q -E "= .*\b$name\b|= .*\bU000${name#U}\b" <<<"$mapped" || printf '%s ' "$name"
  done
}

# Puts the characters of the texts on keys of their own, before the program starts: xdotool
# would otherwise remap a key for each character as it types, and the program might read the
# key by the old map. The keys taken are those of laptop functions (codes 255 down).
e2e_next_key=255
keyboard_for() {  # text...
  local name args=()
  for name in $(e2e_unmapped "$@"); do
    args+=(-e "keycode $e2e_next_key = $name")
    e2e_next_key=$((e2e_next_key - 1))
  done
  [ ${#args[@]} -eq 0 ] || xmodmap "${args[@]}" || fail "xmodmap could not map the keys"
}

# Real typing into window $1 (focused first). Characters beyond ASCII must be on the keyboard
# already (keyboard_for before the program starts).
type_text() {  # id text
  local missing
  missing=$(e2e_unmapped "$2")
  [ -z "$missing" ] || fail "the keyboard lacks $missing: keyboard_for before start_program"
  focus "$1"
  xdotool type --clearmodifiers --delay 30 -- "$2" >/dev/null 2>&1 || fail "xdotool type failed"
}

# A real click (XTEST) at a place of window $1, in the window's own pixels.
click_at() {  # id x y
  focus "$1"
  xdotool mousemove --window "$1" "$2" "$3" click 1 >/dev/null 2>&1 || fail "click at $2,$3 failed"
}

# A real click on the push button captioned $2 (without its "&"), or the list item $2, of the
# window titled $1 of process $3; the screen reader tells where it is.
press_button() {  # title caption pid
  local point i window
  window=$(wait_window_of "$3" "$(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')") ||
    fail "no window \"$1\" to press \"$2\" in"
  focus "$window"
  for ((i = 0; i < 100; i++)); do
    point=$(/usr/bin/python3 "$e2e_dir/screen_reader.py" --where "$3" "$1" "$2") && break
    sleep 0.1
  done
  [ -n "$point" ] || fail "no button \"$2\" in the window \"$1\""
  # shellcheck disable=SC2086
  xdotool mousemove $point click 1 >/dev/null 2>&1 || fail "the click on \"$2\" failed"
}

# The lists of the window titled $1 of process $2, one line each (items joined by " | "), as a
# screen reader reads them; only the first $3 items of each when given.
window_lists() {  # title pid [first]
  /usr/bin/python3 "$e2e_dir/screen_reader.py" --lists "$2" "$1" ${3:+"$3"}
}

# The labels of the window titled $1 of process $2, one line each, as a screen reader reads them.
window_labels() {  # title pid
  /usr/bin/python3 "$e2e_dir/screen_reader.py" --labels "$2" "$1"
}

# Puts text on the clipboard (as UTF-8) and keeps it there until the next one replaces it.
clipboard_put() {  # text
  [ -n "${e2e_clip_pid:-}" ] && kill "$e2e_clip_pid" 2>/dev/null && wait "$e2e_clip_pid" 2>/dev/null
  printf '%s' "$1" | xclip -quiet -selection clipboard -i -t UTF8_STRING >/dev/null 2>&1 &
  e2e_clip_pid=$!
  e2e_pids+=("$e2e_clip_pid")
  e2e_clip_text=$1
  wait_until 50 clipboard_holds || fail "the clipboard did not take the text"
}
clipboard_holds() {
  [ "$(xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null | od -An -tx1)" = \
    "$(printf %s "$e2e_clip_text" | od -An -tx1)" ]
}

# The text of the message box with window id $1, as a screen reader reads it (Qt on Linux
# copies a box's text on Ctrl+C only on Windows). Line breaks are those the box shows.
box_text() {  # id
  local id=$1 pid i
  pid=$(xdotool getwindowpid "$id" 2>/dev/null) || fail "the box $id names no process"
  for ((i = 0; i < 100; i++)); do
    /usr/bin/python3 "$e2e_dir/screen_reader.py" "$pid" && return 0
    sleep 0.1
  done
  fail "the box $id of process $pid could not be read from the accessibility bus"
}

# The id of the visible window titled exactly $2 of process $1, waiting for it like wait_window.
wait_window_of() {  # pid title [tenths]
  local pid=$1 title=$2 tries=${3:-300} i id
  for ((i = 0; i < tries; i++)); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits for the next box titled "Tolvane!" (the program's boxes) and prints its id.
wait_box() {  # [tenths]
  wait_window 'Tolvane!' "${1:-300}"
}

# Waits for the box, checks its text is exactly $1, answers it with key $2 (Return unless
# given) and waits until it is gone.
expect_box() {  # text [key]
  local expected=${1//$'\r'/$'\n'} key=${2:-Return} id text
  id=$(wait_box) || fail "no box appeared; expected \"$expected\"; visible windows: $(visible_windows)"
  text=$(box_text "$id")
  [ "$text" = "$expected" ] || fail "the box said \"$text\", expected \"$expected\""
  answer_box "$id" "$key"
}
answer_box() {  # id [key]
  local id=$1 key=${2:-Return} i
  # Pressed again only while the box is still there after a long wait, in case a key was lost.
  for ((i = 0; i < 3; i++)); do
    keys "$id" "$key"
    wait_gone "$id" 100 && return 0
  done
  fail "the box $id did not close on $key"
}

# The titles of the visible windows, for failure messages.
visible_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# True when no box of the program is visible now.
no_box() { [ -z "$(window_id 'Tolvane!')" ]; }

# Opens the word entry dialog of the vocabulary window $1 with Alt+A, types word $2 into its word
# field and presses Add; sets $entry.
add_in_word_entry() {  # vocabulary-window word
  keys "$1" alt+a
  entry=$(wait_window 'Add New\.\.\.') || fail "no word entry dialog"
  click_at "$entry" 148 43
  type_text "$entry" "$2"
  press_button 'Add New...' Add "$app_pid"
}

# The same in the copy of the program whose process is $1 and launcher $2, which opens its
# vocabulary window with F5 first: for tests that run two copies at once.
add_word_in() {  # pid launcher word
  local vocab entry
  keys "$2" F5
  vocab=$(wait_window_of "$1" 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
  keys "$vocab" alt+a
  entry=$(wait_window_of "$1" 'Add New\.\.\.') || fail "no word entry dialog"
  click_at "$entry" 148 43
  type_text "$entry" "$3"
  press_button 'Add New...' Add "$1"
}

# Presses Alt+I in the import window $1 until the file is read and the import's box appears;
# sets $box.
# Ctrl+I in the vocabulary window and the file chosen in the dialog: the dialog's name field
# has the focus, and the path goes in by the clipboard, as any path can.
choose_import_file() {  # vocabulary-window path
  keys "$1" ctrl+i
  local chooser
  chooser=$(wait_window 'Import words') || fail "Ctrl+I opened no file dialog; visible: $(visible_windows)"
  clipboard_put "$2"
  keys "$chooser" ctrl+a ctrl+v Return
}

import_and_wait_box() {  # import-window
  local i
  for ((i = 0; i < 50; i++)); do
    keys "$1" alt+i
    box=$(wait_box 20) && return 0
  done
  fail "Alt+I imported nothing; visible: $(visible_windows)"
}

# Runs the folder's copy of the program in folder $dir with no display, as a script of the
# learner's would; sets $out, $err and $code ($headless_seconds bounds it, 60 unless set).
headless() {  # arguments...
  (cd "$dir" && env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM= timeout "${headless_seconds:-60}" \
    ./tolvane "$@" >"$e2e_root/out" 2>"$e2e_root/err")
  code=$?
  out=$(cat "$e2e_root/out")
  err=$(cat "$e2e_root/err")
}

# Waits for the launcher window of a quiet start and prints its id.
wait_launcher() { wait_window 'Tolvane' "${1:-300}"; }

# The five messages of a first start in an empty folder, each read and answered, in order.
expect_first_start_boxes() {
  expect_box 'voc.ini not found, I make new...'
  expect_box 'Vocabulary file not exist'
  expect_box 'Setup file not found'
  expect_box 'soubor jazykove sady neexistuje'
  expect_box 'File of "Dovaziva" not found!, I make new..."dovaziva.dat"'
  # Then the Welcome window, which Esc closes with nothing changed.
  local welcome
  welcome=$(wait_window 'Welcome') || fail "no Welcome window after the first start's boxes"
  keys "$welcome" Escape
  wait_gone "$welcome" || fail "Esc did not close the Welcome window"
}

# Adds the task "Lesson 5" for 31 December 2099 (the C locale's day-first convention) through
# the task list, which F6 opens from the launcher.
add_lesson_task() {  # launcher-id
  keys "$1" F6
  wait_window 'Zuzuvavu' >/dev/null || fail "F6 opened no task list"
  press_button Zuzuvavu 'Add Task' "$app_pid"
  add=$(wait_window 'Add Task') || fail "no task dialog"
  # The dialog keeps its fields between openings: each is replaced whole.
  click_at "$add" 60 28
  keys "$add" ctrl+a
  type_text "$add" 31.12.2099
  click_at "$add" 130 68
  keys "$add" ctrl+a
  type_text "$add" 'Lesson 5'
  press_button 'Add Task' 'Add Task' "$app_pid"
}

# Ends the program with Esc in the launcher and checks it ended normally.
end_program() {  # launcher-id pid
  keys "$1" Escape
  wait_exit "$2"
  [ "$app_status" = 0 ] || fail "the program ended with status $app_status ($(tail -c 500 "$app_log"))"
}

# The summary line the README's fault table is made of.
summary() {  # kind file what runs kept written
  echo "nothing-lost: $1 | $2 | $3 | runs $4 | old kept $5 | new written $6 | anything else 0"
}
