#!/usr/bin/env bash
# The built program under a real X server: a first start in an empty folder, the start
# messages read and answered with Enter, the program ended with Esc in the launcher, and the
# files it leaves checked byte for byte.
set -u
source "$(dirname "$0")/lib.sh" smoke "$1"

learner_folder
start_program "$dir"
expect_first_start_boxes

# The vocabulary window opens at the launcher's first activation.
wait_window 'Dynamic Vocabulary' >/dev/null || fail "the vocabulary window did not open on start"
launcher=$(wait_launcher) || fail "no launcher window"
keys "$launcher" F6
wait_window 'Zuzuvavu' >/dev/null || fail "F6 opened no task list"

# Every title a window manager shows (_NET_WM_NAME) is the window's caption, exactly: nothing
# appended to it.
seen=""
for id in $(xdotool search --all --onlyvisible --pid "$app_pid" --name '.' 2>/dev/null); do
  title=$(xdotool getwindowname "$id")
  case "$title" in
    'Tolvane' | 'Dynamic Vocabulary' | 'Zuzuvavu') seen="$seen|$title" ;;
    *) fail "a window is titled \"$title\"" ;;
  esac
done
for title in 'Tolvane' 'Dynamic Vocabulary' 'Zuzuvavu'; do
  case "$seen|" in *"|$title|"*) ;; *) fail "no window titled \"$title\" (seen: $seen)" ;; esac
done
end_program "$launcher" "$app_pid"

expect_bytes() {  # file, size, printf format of the first bytes (the rest zero)
  local file=$1 size=$2 head=$3
  [ -f "$dir/$file" ] || fail "$file was not written"
  {
    printf "$head"
    head -c $((size - $(printf "$head" | wc -c))) /dev/zero
  } >"$e2e_root/expected"
  cmp -s "$dir/$file" "$e2e_root/expected" || fail "$file does not hold the expected $size bytes"
}
expect_bytes voc.ini 289 ''
expect_bytes langset.cfg 344 '\x03LFS'
[ -f "$dir/dovaziva.dat" ] && [ ! -s "$dir/dovaziva.dat" ] || fail "no empty dovaziva.dat beside the program"
[ ! -e "$dir/setup.ini" ] || fail "setup.ini was written without OK"
echo "smoke: the first start under X read and answered its five messages, showed its captions as titles, ended with Esc, left the right files"
