#!/usr/bin/env bash
# A learner brings a spreadsheet's words into the vocabulary with the keyboard alone: Ctrl+I in
# the vocabulary window, the file's path pasted into the open dialog, the import window read
# and confirmed with Alt+I, the box read as a screen reader reads it. The program then ends, and
# the vocabulary file holds the words linked both ways; a file in a folder named in another
# script (outside the code page) is imported all the same.
set -u
source "$(dirname "$0")/lib.sh" exchange_import "$1"

learner_folder
quiet_start_files "$dir"
# The spreadsheet, in a folder whose name the code page cannot hold.
sheets="$e2e_root/таблицы 表"
mkdir -p "$sheets" || fail "cannot make $sheets"
printf '\xEF\xBB\xBFEnglish,German,German (pronunciation)\r\ndog,Hund,hʊnt\r\n"cat, young",K\xC3\xA4tzchen,\r\n' \
  >"$sheets/lesson.csv"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"

choose_import_file "$vocab" "$sheets/lesson.csv"
import=$(wait_window 'Import') || fail "no import window after choosing the file"

# The pronunciation holds ʊ, which a classic vocabulary cannot store: the window lists it and
# offers to import the rest. Alt+I works once the file is read.
import_and_wait_box "$import"
text=$(box_text "$box")
[ "$text" = "Imported 4 new words and 2 new links." ] || fail "the box said \"$text\""
answer_box "$box"
wait_gone "$import" || fail "the import window stayed open"
wait_until 100 eval 'window_lists "Dynamic Vocabulary" '"$app_pid"' | grep -q "cat, young"' ||
  fail "the lists do not show the imported words: $(window_lists 'Dynamic Vocabulary' "$app_pid")"

end_program "$launcher" "$app_pid"

# The file after the end: each word once, each linked to its equivalent both ways; the field
# that could not be stored left out whole, the other pronunciation kept.
words=$(od -An -c "$dir/words.voc" | tr -s ' \n' ' ')
/usr/bin/python3 - "$dir/words.voc" <<'EOF' || fail "words.voc after the import: $words"
import sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"Vocabulary v0.1"), data[:20]
records = data[len(b"Vocabulary v0.1"):].split(b"\x01")[1:]
words = {}
for record in records:
    text = record[1:].split(b"\x07")[0].split(b"\x03")
    ident = record.split(b"\x07")[1].split(b"\x05")[0]
    lang = record.split(b"\x05")[1][0:1]
    equls = [e.split(b"\x06")[0].rstrip(b"\x00") for e in record.split(b"\x04")[1:]]
    words[ident] = (text[0], text[1] if len(text) > 1 else b"", lang, equls)
by_text = {w[0]: (i, w) for i, w in words.items()}
assert sorted(by_text) == [b"Hund", b"K\xe4tzchen", b"cat, young", b"dog"], sorted(by_text)
for english, german in ((b"dog", b"Hund"), (b"cat, young", b"K\xe4tzchen")):
    e_id, e = by_text[english]
    g_id, g = by_text[german]
    assert e[2] == b"E" and g[2] == b"G", (e, g)
    assert e[3] == [g_id] and g[3] == [e_id], (e, g)
assert by_text[b"Hund"][1][1] == b"", "the pronunciation with U+028A was left out whole"
EOF
note "a spreadsheet from a folder outside the code page imported with Ctrl+I and Alt+I; the file holds its words linked both ways"
