#!/usr/bin/env bash
# One learner, two machines: two Syncthing instances on 127.0.0.1 keep one Tolvane folder, each
# with a Tolvane running in its copy. Words are added on both while the link is paused; when it
# comes back, Syncthing makes its conflict copy and Tolvane merges it: both folders end with
# every word, and no conflict copy is left outside backups/. Each instance talks to the other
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

start_program "$folder_a"
pid_a=$app_pid
launcher_a=$(wait_window_of "$pid_a" Tolvane) || fail "no launcher in the first folder"
start_program "$folder_b"
pid_b=$app_pid
launcher_b=$(wait_window_of "$pid_b" Tolvane) || fail "no launcher in the second folder"

# The link down: each pauses the other.
rest a POST "/rest/system/pause?device=$id_b" >/dev/null || fail "cannot pause the link"
rest b POST "/rest/system/pause?device=$id_a" >/dev/null || fail "cannot pause the link"
add_word_in "$pid_a" "$launcher_a" house
wait_until 100 eval '[ "$(vocabulary_words "$folder_a/words.voc")" = house ]' || fail "house was not saved"
add_word_in "$pid_b" "$launcher_b" tree
wait_until 100 eval '[ "$(vocabulary_words "$folder_b/words.voc")" = tree ]' || fail "tree was not saved"
scan

# The link back: Syncthing finds both changed, keeps one as a conflict copy; Tolvane merges.
rest a POST "/rest/system/resume?device=$id_b" >/dev/null || fail "cannot resume the link"
rest b POST "/rest/system/resume?device=$id_a" >/dev/null || fail "cannot resume the link"
settled() {
  scan
  [ "$(vocabulary_words "$folder_a/words.voc")" = "house tree" ] &&
    [ "$(vocabulary_words "$folder_b/words.voc")" = "house tree" ] &&
    [ -z "$(find "$folder_a" "$folder_b" -path '*/backups' -prune -o -name '*sync-conflict*' -print)" ]
}
wait_until 1200 settled || fail "the folders did not settle: \"$(vocabulary_words "$folder_a/words.voc")\", \"$(vocabulary_words "$folder_b/words.voc")\", $(find "$folder_a" "$folder_b" -name '*sync-conflict*' | tr '\n' ' ')"
[ -n "$(find "$folder_a/backups" "$folder_b/backups" -name 'words.sync-conflict-*' 2>/dev/null)" ] ||
  fail "no conflict copy was made and kept: the link never found both changed"
no_box || fail "a box is open: $(box_text "$(window_id 'Tolvane!')")"

end_program "$launcher_a" "$pid_a"
end_program "$launcher_b" "$pid_b"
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
note "two syncthing instances on 127.0.0.1, words added on both while paused, merged on both"
