#!/usr/bin/env bash
# `tolvane FILE`, as a file manager opens a file: a vocabulary (a .voc) opens in the vocabulary
# window and becomes the one in use; a KWordQuiz file (.kvtml, KWordQuiz's own example) opens
# in the import window, given by a name relative to the folder Tolvane starts in. Attacked: a
# vocabulary in a folder whose name voc.ini cannot store, a sound file named *.voc, one of
# Tolvane's own files (voc.ini), and names
# that are no file (missing, a folder, a FIFO, a link to a device), which print the usage and end
# with 2. Whatever is refused leaves every file as it was.
set -u
source "$(dirname "$0")/lib.sh" desktop_open_file "$1"

example=/usr/share/kwordquiz/examples/example.kvtml
[ -f "$example" ] || fail "no $example (scripts/install-deps installs kwordquiz)"

learner_folder
quiet_start_files "$dir"
# The vocabulary to open, made by the program itself in a folder of its own.
lessons=$e2e_root/lessons
learner_folder lessons
quiet_start_files "$lessons"
printf 'English,German\nhouse,Haus\n' >"$lessons/lesson.csv"
(cd "$lessons" && ./tolvane --import lesson.csv --into lesson.voc >/dev/null 2>&1) ||
  fail "the headless import made no lesson.voc"
dir=$e2e_root/learner
cp "$dir/voc.ini" "$e2e_root/voc.ini.before"

# The name voc.ini holds, as bytes.
voc_ini_name() { /usr/bin/python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.stdout.buffer.write(d[1:1 + d[0]])' "$dir/voc.ini"; }

# --- A vocabulary: the vocabulary window, its words, and voc.ini naming it at the end --------
app_args=("$lessons/lesson.voc")
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
wait_window 'Dynamic Vocabulary' >/dev/null || fail "tolvane lesson.voc opened no vocabulary window"
wait_until 100 eval 'window_lists "Dynamic Vocabulary" '"$app_pid"' | grep -q house' ||
  fail "the window does not list the vocabulary's words: $(window_lists 'Dynamic Vocabulary' "$app_pid")"
end_program "$launcher" "$app_pid"
[ "$(voc_ini_name)" = "$lessons/lesson.voc" ] || fail "voc.ini names \"$(voc_ini_name)\""
cp "$dir/voc.ini" "$e2e_root/voc.ini.lesson"

# --- A KWordQuiz file by a relative name: the import window, into the vocabulary in use -------
cp "$example" "$dir/example.kvtml"
app_args=(example.kvtml)
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
import=$(wait_window 'Import') || fail "tolvane example.kvtml opened no import window; visible: $(visible_windows)"
import_and_wait_box "$import"
text=$(box_text "$box")
[[ "$text" == "Imported "*" new words and "*" new links." ]] || fail "the box said \"$text\""
answer_box "$box"
wait_gone "$import" || fail "the import window stayed open"
wait_window 'Dynamic Vocabulary' >/dev/null || fail "no vocabulary window beside the import"
end_program "$launcher" "$app_pid"
/usr/bin/python3 - "$lessons/lesson.voc" <<'EOF' || fail "lesson.voc after the import: $(od -c "$lessons/lesson.voc" | head)"
import sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"Vocabulary v0.1"), data[:20]
texts = [r[1:].split(b"\x07")[0].split(b"\x03")[0] for r in data[15:].split(b"\x01")[1:]]
for word in (b"house", b"Haus", b"one", b"ein", b"two", b"zwei"):
    assert texts.count(word) == 1, (word, texts)
EOF
cmp -s "$dir/voc.ini" "$e2e_root/voc.ini.lesson" || fail "the import changed voc.ini"

# --- Refused: a folder voc.ini cannot name, and a sound file named *.voc ----------------------
mkdir -p "$e2e_root/Слова"
cp "$lessons/lesson.voc" "$e2e_root/Слова/lesson.voc"
printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11' >"$e2e_root/sound.voc"
cp "$e2e_root/sound.voc" "$e2e_root/sound.before"
while IFS='|' read -r file message; do
  app_args=("$file")
  start_program "$dir"
  expect_box "$message"
  launcher=$(wait_launcher) || fail "no launcher after the refusal of $file"
  end_program "$launcher" "$app_pid"
  cmp -s "$dir/voc.ini" "$e2e_root/voc.ini.lesson" || fail "$file changed voc.ini to \"$(voc_ini_name)\""
done <<CASES
$e2e_root/Слова/lesson.voc|Tolvane cannot store the character U+0421 of this file name in voc.ini; choose another name.
$e2e_root/sound.voc|Tolvane imports words from KVTML (.kvtml), CSV (.csv), TSV (.tsv) and Anki's notes in plain text (.txt).
$dir/voc.ini|Tolvane imports words from KVTML (.kvtml), CSV (.csv), TSV (.tsv) and Anki's notes in plain text (.txt).
CASES
cmp -s "$e2e_root/sound.voc" "$e2e_root/sound.before" || fail "the sound file was changed"
[ -z "$(ls "$e2e_root" | grep 'sound.voc.')" ] || fail "something was kept beside the sound file: $(ls "$e2e_root")"

# --- Names that are no file: the usage and status 2, no window -------------------------------
mkfifo "$e2e_root/pipe.voc"
ln -s /dev/zero "$e2e_root/zero.voc"
mkdir "$e2e_root/folder.voc"
for name in missing.voc "$e2e_root/folder.voc" "$e2e_root/pipe.voc" "$e2e_root/zero.voc"; do
  (cd "$dir" && timeout 60 ./tolvane "$name" >"$e2e_root/out" 2>"$e2e_root/err")
  code=$?
  [ "$code" = 2 ] && grep -q '^Usage: tolvane \[options\]' "$e2e_root/err" ||
    fail "tolvane $name ended with $code: $(cat "$e2e_root/err")"
done
cmp -s "$dir/voc.ini" "$e2e_root/voc.ini.lesson" || fail "a name that is no file changed voc.ini"
note "a .voc opened in the vocabulary window, KWordQuiz's example in the import window; refused names left every file as it was"
