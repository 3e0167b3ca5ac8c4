#!/usr/bin/env bash
# One learner, two machines: two Syncthing instances on 127.0.0.1 keep one Tolvane folder, each
# with a Tolvane running in its copy, each program a device of its own. While the link is paused
# the learner answers on the Teacher page and adds a word on both; when it comes back, Syncthing
# makes its conflict copy and Tolvane merges it: both folders end with every word, no conflict
# copy is left outside backups/, each device's answers are in a history file of its own, and the
# "Statistics" window of each counts the answers of both. Each instance talks to the other
# alone: discovery (global and local), relays, NAT traversal, STUN, usage and crash reports and
# upgrade checks are off before it starts, the peer is given by its static address, and the
# GUI/REST listens on 127.0.0.1.
set -u
source "$(dirname "$0")/lib.sh" sync_two_devices "$1"
command -v syncthing >/dev/null || fail "syncthing is missing (scripts/install-deps installs it)"

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# REST call of instance $1 (a or b): method, path.
rest() {  # device method path
  local port key
  eval "port=\$gui_$1 key=\$key_$1"
  curl -sf --max-time 10 -X "$2" -H "X-API-Key: $key" "http://127.0.0.1:$port$3"
}
# The two learner's folders: a's with the learner's files, b's empty but for the program.
learner_folder a
folder_a=$dir
quiet_start_files "$folder_a"
# The Teacher page first; house and home, both answered by Haus (hidden, so never asked itself).
printf '\x00' | dd of="$folder_a/voc.ini" bs=1 seek=288 conv=notrunc status=none
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0043\000\001\002home\0072\005E\01000\0043\000\001\002Haus\0073\005G\010FF\0041\0042\000' \
  >"$folder_a/words.voc"
learner_folder b
folder_b=$dir
for f in "$folder_a" "$folder_b"; do
  printf 'tolvane\n.tolvane.lock\n.*.tolvane-save-*\nbackups\n*.voc.order\n' >"$f/.stignore"
done

for d in a b; do
  home=$e2e_root/syncthing-$d
  syncthing generate --home="$home" --no-default-folder --skip-port-probing >/dev/null 2>&1 ||
    fail "syncthing could not make its configuration"
  eval "home_$d=\$home"
  eval "id_$d=\$(syncthing serve --home=\"\$home\" --device-id)" || fail "no device id"
  eval "listen_$d=\$(free_port) gui_$d=\$(free_port) key_$d=key-$d-\$RANDOM\$RANDOM"
done
[ -n "$id_a" ] && [ -n "$id_b" ] || fail "syncthing gave no device id"

# The configuration, before either starts.
configure() {  # device other folder
  local home listen gui key other_id other_listen
  eval "home=\$home_$1 listen=\$listen_$1 gui=\$gui_$1 key=\$key_$1 own_id=\$id_$1"
  eval "other_id=\$id_$2 other_listen=\$listen_$2"
  /usr/bin/python3 - "$home/config.xml" "$listen" "$gui" "$key" "$own_id" "$other_id" \
    "$other_listen" "$3" <<'PY'
import sys
import xml.etree.ElementTree as ET
path, listen, gui, key, own, other, other_listen, folder = sys.argv[1:]
tree = ET.parse(path)
root = tree.getroot()
options = root.find('options')
def put(name, value):
    for old in options.findall(name):
        options.remove(old)
    element = ET.SubElement(options, name)
    element.text = value
put('listenAddress', 'tcp://127.0.0.1:' + listen)
put('globalAnnounceServer', '')
for name, value in [('globalAnnounceEnabled', 'false'), ('localAnnounceEnabled', 'false'),
                    ('relaysEnabled', 'false'), ('natEnabled', 'false'), ('urAccepted', '-1'),
                    ('urSeen', '3'), ('autoUpgradeIntervalH', '0'),
                    ('crashReportingEnabled', 'false'), ('startBrowser', 'false'),
                    ('announceLANAddresses', 'false'), ('stunKeepaliveStartS', '0'),
                    ('stunServer', ''), ('releasesURL', ''), ('urURL', ''),
                    ('crashReportingURL', '')]:
    put(name, value)
g = root.find('gui')
g.find('address').text = '127.0.0.1:' + gui
g.find('apikey').text = key
device = ET.SubElement(root, 'device', id=other, name='other', compression='metadata',
                       introducer='false', skipIntroductionRemovals='false', introducedBy='')
ET.SubElement(device, 'address').text = 'tcp://127.0.0.1:' + other_listen
ET.SubElement(device, 'paused').text = 'false'
ET.SubElement(device, 'autoAcceptFolders').text = 'false'
f = ET.SubElement(root, 'folder', id='tolvane', label='Tolvane', path=folder, type='sendreceive',
                  rescanIntervalS='3600', fsWatcherEnabled='false', fsWatcherDelayS='10',
                  ignorePerms='false', autoNormalize='true')
ET.SubElement(f, 'device', id=own, introducedBy='')
ET.SubElement(f, 'device', id=other, introducedBy='')
ET.SubElement(f, 'minDiskFree', unit='%').text = '0'
ET.SubElement(f, 'maxConflicts').text = '10'
tree.write(path)
PY
}
configure a b "$folder_a" || fail "cannot configure the first syncthing"
configure b a "$folder_b" || fail "cannot configure the second syncthing"

for d in a b; do
  eval "home=\$home_$d"
  (STNOUPGRADE=1 STNORESTART=1 exec setpriv --pdeathsig KILL syncthing serve --home="$home" \
    --no-browser --no-restart --logfile="$home/log" >/dev/null 2>&1) &
  e2e_pids+=("$!")
done
for d in a b; do
  wait_until 300 rest "$d" GET /rest/system/ping >/dev/null || fail "syncthing $d did not start"
done
scan() { rest a POST /rest/db/scan?folder=tolvane >/dev/null; rest b POST /rest/db/scan?folder=tolvane >/dev/null; }
synced() {  # file
  scan
  [ -f "$folder_b/$1" ] && cmp -s "$folder_a/$1" "$folder_b/$1"
}
for f in voc.ini words.voc langset.cfg setup.ini; do
  wait_until 600 synced "$f" || fail "syncthing did not bring $f to the second folder"
done

# Each program keeps its device id apart, as two machines do.
start_program "$folder_a" env XDG_STATE_HOME="$e2e_root/state-a"
pid_a=$app_pid
launcher_a=$(wait_window_of "$pid_a" Tolvane) || fail "no launcher in the first folder"
start_program "$folder_b" env XDG_STATE_HOME="$e2e_root/state-b"
pid_b=$app_pid
launcher_b=$(wait_window_of "$pid_b" Tolvane) || fail "no launcher in the second folder"

# The link down: each pauses the other.
rest a POST "/rest/system/pause?device=$id_b" >/dev/null || fail "cannot pause the link"
rest b POST "/rest/system/pause?device=$id_a" >/dev/null || fail "cannot pause the link"
# On each: one answer on the Teacher page (exact on the first, not on the second), then a word
# added on the first page.
answer_and_add() {  # pid launcher answer word
  local vocab equls entry
  keys "$2" F5
  vocab=$(wait_window_of "$1" 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
  click_at "$vocab" 200 331  # the answer field
  type_text "$vocab" "$3"
  keys "$vocab" Return
  equls=$(wait_window_of "$1" 'Next equivalents\.\.\.') || fail "no equivalents window after $3"
  keys "$equls" Return
  wait_gone "$equls" || fail "OK did not close the equivalents window"
  keys "$vocab" ctrl+Tab
  keys "$vocab" alt+a
  entry=$(wait_window_of "$1" 'Add New\.\.\.') || fail "no word entry dialog"
  click_at "$entry" 148 43
  type_text "$entry" "$4"
  press_button 'Add New...' Add "$1"
}
answer_and_add "$pid_a" "$launcher_a" Haus garden
wait_until 100 eval '[ "$(vocabulary_words "$folder_a/words.voc")" = "Haus garden home house" ]' ||
  fail "garden was not saved"
answer_and_add "$pid_b" "$launcher_b" Hxus tree
wait_until 100 eval '[ "$(vocabulary_words "$folder_b/words.voc")" = "Haus home house tree" ]' ||
  fail "tree was not saved"
device_a=$(cat "$e2e_root/state-a/tolvane/device-id") && device_b=$(cat "$e2e_root/state-b/tolvane/device-id") ||
  fail "a program kept no device id"
[ "$device_a" != "$device_b" ] || fail "both programs took the device id $device_a"
[ -f "$folder_a/words.voc.history.$device_a" ] && [ -f "$folder_b/words.voc.history.$device_b" ] ||
  fail "the answers are not in each device's own history: $(ls "$folder_a" "$folder_b")"
[ -e "$folder_a/words.voc.history" ] || [ -e "$folder_b/words.voc.history" ] &&
  fail "a device wrote the single history file in a folder kept in sync"
scan

# The link back: Syncthing finds both changed, keeps one as a conflict copy; Tolvane merges.
rest a POST "/rest/system/resume?device=$id_b" >/dev/null || fail "cannot resume the link"
rest b POST "/rest/system/resume?device=$id_a" >/dev/null || fail "cannot resume the link"
settled() {
  scan
  [ "$(vocabulary_words "$folder_a/words.voc")" = "Haus garden home house tree" ] &&
    [ "$(vocabulary_words "$folder_b/words.voc")" = "Haus garden home house tree" ] &&
    cmp -s "$folder_a/words.voc.history.$device_b" "$folder_b/words.voc.history.$device_b" &&
    cmp -s "$folder_a/words.voc.history.$device_a" "$folder_b/words.voc.history.$device_a" &&
    [ -z "$(find "$folder_a" "$folder_b" -path '*/backups' -prune -o -name '*sync-conflict*' -print)" ]
}
wait_until 1200 settled || fail "the folders did not settle: \"$(vocabulary_words "$folder_a/words.voc")\", \"$(vocabulary_words "$folder_b/words.voc")\", $(find "$folder_a" "$folder_b" -name '*sync-conflict*' | tr '\n' ' ')"
[ -n "$(find "$folder_a/backups" "$folder_b/backups" -name 'words.sync-conflict-*' 2>/dev/null)" ] ||
  fail "no conflict copy was made and kept: the link never found both changed"
no_box || fail "a box is open: $(box_text "$(window_id 'Tolvane!')")"

# Each end's statistics count today's answers of both devices: two, one of them exact.
for d in a b; do
  eval "pid=\$pid_$d"
  vocab=$(wait_window_of "$pid" 'Dynamic Vocabulary') || fail "no vocabulary window on $d"
  keys "$vocab" ctrl+t
  stats=$(wait_window_of "$pid" Statistics) || fail "Ctrl+T opened no Statistics window on $d"
  labels=""
  wait_until 100 eval 'labels=$(window_labels Statistics "$pid"); grep -qx "Today: 2 answered, 1 exact" <<<"$labels"' ||
    fail "the Statistics window on $d does not count both devices' answers: $labels"
  eval "own=\$device_$d"
  grep -qx "2 answers kept in \"words.voc.history.$own\" and 1 more history file beside it." <<<"$labels" ||
    fail "the Statistics window on $d does not say where the answers are: $labels"
  [ -n "${E2E_KEEP:-}" ] && mkdir -p "$E2E_KEEP" && import -window root "$E2E_KEEP/statistics-$d.png"
  keys "$stats" Escape
  wait_gone "$stats" || fail "Esc did not close the Statistics window on $d"
done

# The end: the vocabulary window asks to save the scores of the answers when it still holds
# some the last save did not write.
end_saving() {  # launcher pid
  local box
  keys "$1" Escape
  if box=$(wait_box 50); then
    [ "$(box_text "$box")" = 'Your score have hanged!, do you want to save changes?' ] ||
      fail "the end asked: $(box_text "$box")"
    answer_box "$box" Return
  fi
  wait_exit "$2"
  [ "$app_status" = 0 ] || fail "the program ended with status $app_status ($(tail -c 500 "$app_log"))"
}
end_saving "$launcher_a" "$pid_a"
end_saving "$launcher_b" "$pid_b"
rest a POST /rest/system/shutdown >/dev/null
rest b POST /rest/system/shutdown >/dev/null
# What each instance says it talked to: the other, on 127.0.0.1, and nothing else.
for d in a b; do
  eval "log=\$home_$d/log"
  [ -s "$log" ] || fail "syncthing $d wrote no log"
  grep -q "Established secure connection" "$log" || fail "syncthing $d never connected"
  others=$(grep -o -E '([0-9]{1,3}\.){3}[0-9]{1,3}' "$log" | grep -v -x '127\.0\.0\.1' | sort -u)
  [ -z "$others" ] || fail "syncthing $d names other addresses: $others"
  grep -i -E 'discover|relay|upnp|nat-pmp|stun|announc' "$log" &&
    fail "syncthing $d ran a discovery, relay or NAT service"
done
note "two syncthing instances on 127.0.0.1, answers given and words added on both while paused, merged on both, both devices' answers counted on each"
