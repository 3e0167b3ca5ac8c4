#!/usr/bin/env bash
# "Restore..." as a learner reaches it, with real keys: two words added (two saves, two versions
# kept), Ctrl+R in the vocabulary setup, the first version chosen and put back, the program
# ended. The file then holds the chosen version byte for byte, the version it replaced is kept,
# and the table the program went on with was the one put back. The folder is named in Chinese
# with an emoji, the vocabulary "škola.voc"; one kept version is garbage, one is a directory,
# one is two gigabytes: each is listed as unreadable, and none stops the window. A version of the
# learning options put back is what the Teacher page's menu goes on from; one of the Study
# window's options is put back and left as it is.
set -u
source "$(dirname "$0")/lib.sh" safety_net_restore "$1"

learner_folder '学习 😀'
quiet_start_files "$dir"
# voc.ini names "škola.voc" in the code page (š is 9A); the disk holds the name in UTF-8.
{
  printf '\x09\x9akola.voc'
  head -c $((255 - 9)) /dev/zero
  lp_string English 15
  lp_string German 15
  printf '\x01'
} >"$dir/voc.ini"
rm "$dir/words.voc"
voc="$dir/škola.voc"
printf 'Vocabulary v0.1' >"$voc"
cp "$voc" "$e2e_root/none"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"

# Adds one word (no equivalents) with "Add", which saves the vocabulary at once.
add_word() {  # word expected-file
  add_in_word_entry "$vocab" "$1"
  wait_until 100 cmp -s "$voc" "$2" || fail "the Add of $1 did not save škola.voc"
  press_button 'Add New...' OK "$app_pid"
  wait_gone "$entry" || fail "OK did not close the word entry dialog"
}
printf 'Vocabulary v0.1\001\002house\0071\005E\01000' >"$e2e_root/one"
add_word house "$e2e_root/one"
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\001\002tree\0072\005E\01000' >"$e2e_root/two"
add_word tree "$e2e_root/two"

# The versions kept: before each save, the file as it was.
kept=("$dir"/backups/škola.voc.*)
[ ${#kept[@]} = 2 ] || fail "two saves kept ${#kept[@]} versions: ${kept[*]}"
for f in "${kept[@]}"; do
  cmp -s "$f" "$e2e_root/none" && empty_version=$f
  cmp -s "$f" "$e2e_root/one" && one_version=$f
done
[ -n "${empty_version:-}" ] && [ -n "${one_version:-}" ] || fail "the versions kept are not the files before the saves"
# Learning options as the learner had them once ("Due words first"), kept as a version, and as
# they are now (none).
printf '[Learning]\nDueWordsFirst=1\nShowClosestAnswer=0\nIgnoreCase=0\nIgnoreAccents=0\n' >"$e2e_root/learning.kept"
cp "$e2e_root/learning.kept" "$dir/backups/learning.ini.20261201-080000"
printf '[Learning]\nDueWordsFirst=0\nShowClosestAnswer=0\nIgnoreCase=0\nIgnoreAccents=0\n' >"$dir/learning.ini"
# The Study window's options likewise: a version kept with seven new words a day, twenty now.
printf '[Study]\nMode=1\nDirection=0\nNewWordsPerDay=7\nSpeakAnswers=0\nWidth=0\nHeight=0\n' >"$e2e_root/study.kept"
cp "$e2e_root/study.kept" "$dir/backups/study.ini.20261201-080000"
printf '[Study]\nMode=1\nDirection=0\nNewWordsPerDay=20\nSpeakAnswers=0\nWidth=0\nHeight=0\n' >"$dir/study.ini"
# A hostile folder: the oldest version turned to garbage, a directory and a huge sparse file
# named as versions of long ago.
head -c 3000 /dev/urandom >"$empty_version"
mkdir "$dir/backups/škola.voc.20200101-000000"
truncate -s 2G "$dir/backups/škola.voc.20200102-000000"

# The rows of the version list as a screen reader reads them: the cells of each row joined
# by " | ", one row a line.
version_rows() {
  /usr/bin/python3 - "$app_pid" <<'EOF'
import sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def walk(a):
    for i in range(a.get_child_count()):
        c = a.get_child_at_index(i)
        if c is not None:
            yield c
            yield from walk(c)

pid = int(sys.argv[1])
for app in (Atspi.get_desktop(0).get_child_at_index(i)
            for i in range(Atspi.get_desktop(0).get_child_count())):
    if app is None or app.get_process_id() != pid:
        continue
    for window in (app.get_child_at_index(i) for i in range(app.get_child_count())):
        if window is None or window.get_name() != "Restore":
            continue
        for table in walk(window):
            if table.get_role() not in (Atspi.Role.TREE, Atspi.Role.TREE_TABLE, Atspi.Role.TABLE):
                continue
            # The column headers come first, then the cells row by row.
            items = [table.get_child_at_index(i) for i in range(table.get_child_count())]
            columns = sum(1 for c in items if c.get_role() == Atspi.Role.TABLE_COLUMN_HEADER)
            cells = [c.get_name() for c in items if c.get_role() == Atspi.Role.TABLE_CELL]
            for row in range(0, len(cells), max(columns, 1)):
                print(" | ".join(cells[row:row + columns]))
            sys.exit(0)
sys.exit(1)
EOF
}

# The setup window (its "Setup" button is on the page the vocabulary opens on), then Ctrl+R.
press_button 'Dynamic Vocabulary' Setup "$app_pid"
setup=$(wait_window 'Vocabulary Setup') || fail "no setup window"
keys "$setup" ctrl+r
restore=$(wait_window 'Restore') || fail "Ctrl+R opened no Restore window"
wait_until 100 eval 'version_rows >/dev/null' || fail "the version list cannot be read by a screen reader"
rows=$(version_rows)
note "versions listed: $(tr '\n' ';' <<<"$rows")"
size_one=$(stat -c %s "$e2e_root/one")
[ "$(sed -n 1p <<<"$rows" | cut -d'|' -f2- | tr -d ' ')" = "$size_one|1" ] ||
  fail "the newest version should be $size_one bytes with 1 word: $rows"
[ "$(grep -c '| unreadable$' <<<"$rows")" -ge 2 ] ||
  fail "the garbage and the huge version are not listed as unreadable: $rows"
sed -n 1p <<<"$rows" | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \|' ||
  fail "the newest version has no time: $rows"
time_one=$(sed -n 1p <<<"$rows" | cut -d'|' -f1 | sed 's/ *$//')

# The newest version chosen with the keys (Alt+V into the list, Home, Space), Alt+R, Yes.
keys "$restore" alt+v Home space alt+r
box=$(wait_box) || fail "Restore asked nothing"
text=$(box_text "$box")
[ "$text" = "Put back \"škola.voc\" as it was on $time_one? Its present version is kept as a backup." ] ||
  fail "the question said \"$text\""
answer_box "$box" Return
wait_until 100 cmp -s "$voc" "$e2e_root/one" || fail "škola.voc is not the version chosen"
found=""
for f in "$dir"/backups/škola.voc.*; do
  [ -f "$f" ] && cmp -s "$f" "$e2e_root/two" && found=$f
done
[ -n "$found" ] || fail "the version replaced by the restore was not kept"
wait_until 50 eval '[ "$(version_rows | sed -n 1p | cut -d"|" -f2- | tr -d " ")" = "$(stat -c %s "$e2e_root/two")|2" ]' ||
  fail "the list does not show the replaced version first: $(version_rows)"

# Puts back the one version kept of a file, chosen in the file box by the keys given, as a
# learner does: the row, Alt+R, Return on the question; the file is then the version kept.
put_back_only_version() {  # name kept-copy key...
  local name=$1 kept=$2
  shift 2
  keys "$restore" alt+f "$@"
  wait_until 50 eval '[ "$(version_rows | sed -n 1p | cut -d"|" -f2 | tr -d " ")" = "$(stat -c %s "$kept")" ]' ||
    fail "$name's kept version is not listed: $(version_rows)"
  keys "$restore" alt+v Home space alt+r
  box=$(wait_box) || fail "Restore asked nothing for $name"
  text=$(box_text "$box")
  case $text in
    "Put back \"$name\" as it was on "*) ;;
    *) fail "the question for $name said \"$text\"" ;;
  esac
  answer_box "$box" Return
  wait_until 100 cmp -s "$dir/$name" "$kept" || fail "$name is not the version chosen"
}

# The learning options are offered too: the seventh file, its one version put back.
put_back_only_version learning.ini "$e2e_root/learning.kept" Down Down Down Down Down Down
# The Study window's options are offered after the files before: four further down the box.
put_back_only_version study.ini "$e2e_root/study.kept" Down Down Down Down

keys "$restore" Escape
wait_gone "$restore" || fail "Esc did not close the Restore window"
keys "$setup" alt+o
wait_gone "$setup" || fail "OK did not close the setup window"

# The options put back are the ones the program goes on with: one more ticked by the Teacher
# page's menu keeps "Due words first" from the version put back.
keys "$vocab" alt+t
click_at "$vocab" 200 325
keys "$vocab" Menu
sleep 0.5  # the menu opens
xdotool key --clearmodifiers n >/dev/null 2>&1 || fail "xdotool key n failed"
wanted=$'[Learning]\nDueWordsFirst=1\nShowClosestAnswer=1\nIgnoreCase=0\nIgnoreAccents=0\nSpeakAskedWord=0\nRetentionTarget=0.9'
wait_until 100 eval '[ "$(cat "$dir/learning.ini")" = "$wanted" ]' ||
  fail "after the option, learning.ini holds: $(cat "$dir/learning.ini" 2>&1)"
keys "$vocab" alt+v

# The program goes on with the table put back: the next word is added to it, not to the table
# it held before.
add_in_word_entry "$vocab" cat
wait_until 100 eval 'grep -aq "cat" "$voc"' || fail "the Add of cat did not save škola.voc"
press_button 'Add New...' OK "$app_pid"
cp "$voc" "$e2e_root/three"
cmp -s -n "$size_one" "$voc" "$e2e_root/one" || fail "the word was not added to the version put back"
! grep -aq tree "$voc" || fail "the table held before the restore was saved again"
keys "$vocab" Escape
wait_gone "$vocab" || fail "Esc did not close the vocabulary window"
end_program "$launcher" "$app_pid"
cmp -s "$voc" "$e2e_root/three" || fail "the end of the program changed škola.voc"
cmp -s "$dir/study.ini" "$e2e_root/study.kept" || fail "the end of the program changed study.ini"
no_box || fail "a box is still open"
note "restored the chosen version byte for byte; the replaced one kept"
