#!/usr/bin/env bash
# A start that cannot settle in the folder says so once. A lock file that names no program (what
# a power cut at the start of a run leaves: empty, zeros, garbage) no longer keeps the learner
# out. A folder where nothing can be written is said in one box at the start, and Tolvane ends
# there with status 1 and no file changed, instead of a box at every save.
set -u
source "$(dirname "$0")/lib.sh" nothing_lost_lock_and_folder "$1"

learner_folder
quiet_start_files "$dir"
for contents in '' '\0\0\0\0\0\0\0\0' 'garbage\001'; do
  printf "$contents" >"$dir/.tolvane.lock"
  touch -d '1 minute ago' "$dir/.tolvane.lock"
  start_program "$dir"
  launcher=$(wait_launcher) || fail "a broken lock ($contents) kept the program out: $(box_text "$(window_id 'Tolvane!')")"
  end_program "$launcher" "$app_pid"
done

# A working folder where nothing can be written, for a learner who is not root; the program's
# own folder writable (portable).
work="$e2e_root/read-only"
mkdir "$work" && quiet_start_files "$work"
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$work" "$dir"
  chmod o+x "$e2e_root"
  as_learner=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work" XDG_RUNTIME_DIR=)
else
  as_learner=()
fi
chmod -R a-w "$work"
before=$(cd "$work" && find . -printf '%p %s %T@\n' | sort)
start_program_from "$work" "$dir/tolvane" "${as_learner[@]}"
# One box (read by its title: the accessibility bus is root's), and the end after it.
box=$(wait_box) || fail "no box was shown"
answer_box "$box"
wait_exit "$app_pid"
[ "$app_status" = 1 ] || fail "the program ended with $app_status"
[ "$(cd "$work" && find . -printf '%p %s %T@\n' | sort)" = "$before" ] || fail "a file changed in the read-only folder"
note ok
