#!/usr/bin/env bash
# A folder kept in sync (Syncthing's .stfolder in it): this device answers into a history of its
# own (a link found in its place moved aside, its target untouched), and its statistics count
# every other device's history beside the vocabulary. What lies
# where another device's history would be but is none (a link to this device's file or to an
# endless device, a pipe, a sparse file past any learner's size, foreign bytes, control bytes in
# the name) counts for nothing and stays as it was; another device's history that the sync tool
# replaces while the program runs counts at the next look; a conflict copy of this device's
# history adds the answers it lacks and goes to backups/. Restore puts back a version of this
# device's own history, and never writes the single one.
set -u
source "$(dirname "$0")/lib.sh" sync_device_histories "$1"

learner_folder
quiet_start_files "$dir"
mkdir "$dir/.stfolder"
# The Teacher page first; house and home, both answered by Haus (hidden, so never asked itself).
printf '\x00' | dd of="$dir/voc.ini" bs=1 seek=288 conv=notrunc status=none
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0043\000\001\002home\0072\005E\01000\0043\000\001\002Haus\0073\005G\010FF\0041\0042\000' \
  >"$dir/words.voc"
today=$(/usr/bin/python3 -c 'import datetime; print((datetime.date.today() - datetime.date(1899, 12, 30)).days)')
history() {  # file record... (each "day,id,match,flags")
  /usr/bin/python3 - "$@" <<'PY'
import struct, sys
path, *records = sys.argv[1:]
body = b''.join(struct.pack('<iiBB', *map(int, r.split(','))) for r in records)
open(path, 'wb').write(b'TOLVANE-ANSWERS\x01' + struct.pack('<I', len(records)) + body)
PY
}
# Another device answered twice today, once exact.
history "$dir/words.voc.history.BBBBBBB" "$today,1,100,1" "$today,2,50,0"
ln -s /dev/zero "$dir/words.voc.history.ZZZZZZZ"
mkfifo "$dir/words.voc.history.FFFFFFF"
truncate -s 300M "$dir/words.voc.history.HHHHHHH"
printf 'Vocabulary v0.1\001\002x' >"$dir/words.voc.history.VVVVVVV"
history "$dir/words.voc.history.B$(printf '\001')BBBBB" "$today,1,100,1"
# This device's id, as a run before kept it; a link where its history would be, to a file of the
# learner's, is moved aside and never written through.
mkdir -p "$XDG_STATE_HOME/tolvane" && chmod 700 "$XDG_STATE_HOME" "$XDG_STATE_HOME/tolvane"
printf 'MYDEV22\n' >"$XDG_STATE_HOME/tolvane/device-id"
printf 'my own notes' >"$dir/notes.txt"
ln -s notes.txt "$dir/words.voc.history.MYDEV22"
snapshot() { (cd "$dir" && find . -name 'words.voc.history.*' ! -name "*.$device" -printf '%p %y %s %T@\n' | sort); }

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
expect_box_starting() {  # text
  local id text
  id=$(wait_box) || fail "no box appeared; expected \"$1...\""
  text=$(box_text "$id")
  [ "${text#"$1"}" != "$text" ] || fail "the box said \"$text\", expected \"$1...\""
  answer_box "$id"
}
click_at "$vocab" 200 331
type_text "$vocab" Haus
keys "$vocab" Return
expect_box_starting '"words.voc.history.MYDEV22" was a link, which Tolvane does not follow for its own files'
equls=$(wait_window 'Next equivalents\.\.\.') || fail "no equivalents window"
keys "$equls" Return
wait_gone "$equls" || fail "OK did not close the equivalents window"
[ "$(cat "$dir/notes.txt")" = 'my own notes' ] || fail "the answer was written through the link"
device=MYDEV22
[ -f "$dir/words.voc.history.$device" ] || fail "the answer is not in this device's own history: $(ls "$dir")"
[ -e "$dir/words.voc.history" ] && fail "the single history was written in a folder kept in sync"
# A link to this device's own history, and a hard link of it, are its answers once.
ln -s "words.voc.history.$device" "$dir/words.voc.history.LLLLLLL"
ln "$dir/words.voc.history.$device" "$dir/words.voc.history.KKKKKKK"
before=$(snapshot)

expect_statistics() {  # today exact all
  local stats labels="" line="Today: $1 answered, $2 exact"
  keys "$vocab" ctrl+t
  stats=$(wait_window Statistics) || fail "Ctrl+T opened no Statistics window"
  wait_until 100 eval 'labels=$(window_labels Statistics "$app_pid"); grep -qx "$line" <<<"$labels"' ||
    fail "the Statistics window does not say \"$line\": $labels"
  grep -qx "$3 answers kept in \"words.voc.history.$device\" and 1 more history file beside it." <<<"$labels" ||
    fail "the Statistics window does not say where the answers are: $labels"
  keys "$stats" Escape
  wait_gone "$stats" || fail "Esc did not close the Statistics window"
}
expect_statistics 3 2 3
no_box || fail "a file of another device's asked: $(box_text "$(window_id 'Tolvane!')")"
[ "$(snapshot)" = "$before" ] || fail "another device's file changed: $before / $(snapshot)"

# The sync tool puts the other device's next version in place, as it does, by a rename.
history "$dir/b.tmp" "$today,1,100,1" "$today,2,50,0" "$today,2,100,1"
mv "$dir/b.tmp" "$dir/words.voc.history.BBBBBBB"
expect_statistics 4 3 4

# A conflict copy of this device's history (the same machine's state on two machines): its
# answer that the file lacks is taken in, the one both hold counted once.
copy="words.voc.history.sync-conflict-20270104-101010-ABCDEF7.$device"
/usr/bin/python3 - "$dir/words.voc.history.$device" "$dir/c.tmp" "$((today - 1))" <<'PY'
import struct, sys
own = open(sys.argv[1], 'rb').read()
assert len(own) == 30, own
open(sys.argv[2], 'wb').write(own[:16] + struct.pack('<I', 2) + own[20:] +
                              struct.pack('<iiBB', int(sys.argv[3]), 2, 30, 0))
PY
mv "$dir/c.tmp" "$dir/$copy"
wait_until 100 test -f "$dir/backups/$copy" || fail "the history's conflict copy was not merged"
[ "$(od -An -tx1 -v "$dir/words.voc.history.$device" | tr -d ' \n' | head -c 40)" = "544f4c56414e452d414e53574552530102000000" ] ||
  fail "the own history does not hold two answers now: $(od -An -tx1 "$dir/words.voc.history.$device" | head -n 2)"
expect_statistics 4 3 5
no_box || fail "the conflict copy asked: $(box_text "$(window_id 'Tolvane!')")"

# Restore offers this device's own history, the ninth file, and puts a kept version of it back
# (the oldest, so End in the list); the single history, which this device does not write, is
# neither offered nor written.
# The links to the own file go first: the version put back is a file of its own, and a hard
# link would keep the version it replaced as one more history.
rm "$dir/words.voc.history.LLLLLLL" "$dir/words.voc.history.KKKKKKK"
history "$e2e_root/own.kept" "$((today - 2)),1,100,1"
cp "$e2e_root/own.kept" "$dir/backups/words.voc.history.$device.20261201-080000"
keys "$vocab" ctrl+Tab
press_button 'Dynamic Vocabulary' Setup "$app_pid"
setup=$(wait_window 'Vocabulary Setup') || fail "Setup opened no vocabulary setup"
keys "$setup" ctrl+r
restore=$(wait_window 'Restore') || fail "Ctrl+R opened no Restore window"
keys "$restore" alt+f Down Down Down Down Down Down Down Down alt+v End space alt+r
box=$(wait_box) || fail "Restore asked nothing for this device's history"
text=$(box_text "$box")
case $text in
  "Put back \"words.voc.history.$device\" as it was on "*) ;;
  *) fail "the ninth file's question said \"$text\"" ;;
esac
answer_box "$box" Return
wait_until 100 cmp -s "$dir/words.voc.history.$device" "$e2e_root/own.kept" ||
  fail "this device's history is not the version put back"
keys "$restore" Escape
wait_gone "$restore" || fail "Esc did not close the Restore window"
keys "$setup" alt+o
wait_gone "$setup" || fail "OK did not close the setup window"
[ -e "$dir/words.voc.history" ] && fail "the restore wrote the single history"
# The version put back is what counts at once: its answer of two days ago, the other device's
# three of today.
expect_statistics 3 2 4

keys "$vocab" Escape
if box=$(wait_box 50); then answer_box "$box" Return; fi
wait_gone "$vocab" || fail "the vocabulary window did not close"
end_program "$launcher" "$app_pid"
[ -L "$dir/words.voc.history.ZZZZZZZ" ] && [ -p "$dir/words.voc.history.FFFFFFF" ] &&
  [ "$(stat -c %s "$dir/words.voc.history.HHHHHHH")" = 314572800 ] || fail "a file that is no history was touched"
note "one device's history of its own, another's counted and replaced, seven impostors left alone, a conflict copy merged, a version of the own history put back"
