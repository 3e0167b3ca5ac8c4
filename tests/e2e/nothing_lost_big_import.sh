#!/usr/bin/env bash
# A KVTML file of a million entries, 300 MB as KWordQuiz and Parley open them, imports: the file
# is read as a stream, never held whole. Headless, into a new vocabulary; the vocabulary then
# holds both words of the first and of the last entry, linked.
set -u
source "$(dirname "$0")/lib.sh" big_import "$1"

learner_folder
quiet_start_files "$dir"
/usr/bin/python3 - "$dir/big.kvtml" <<'PY' || fail "cannot write the KVTML file"
import sys
out = open(sys.argv[1], "w", encoding="utf-8")
out.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE kvtml PUBLIC "kvtml2.dtd" '
          '"http://edu.kde.org/kvtml/kvtml2.dtd">\n<kvtml version="2.0">\n<identifiers>\n'
          '<identifier id="0"><name>English</name><locale>en</locale></identifier>\n'
          '<identifier id="1"><name>German</name><locale>de</locale></identifier>\n'
          '</identifiers>\n<entries>\n')
# Indented deeply, as a file of nested lessons is: 300 bytes an entry.
pad = " " * 20
for i in range(1000000):
    out.write(f'{pad}<entry id="{i}">\n{pad} <translation id="0">\n{pad}  <text>word {i}</text>\n'
              f'{pad} </translation>\n{pad} <translation id="1">\n{pad}  <text>Wort {i}</text>\n'
              f'{pad} </translation>\n{pad}</entry>\n')
out.write('</entries>\n</kvtml>\n')
PY
size=$(stat -c %s "$dir/big.kvtml")
[ "$size" -gt $((300 * 1000 * 1000)) ] || fail "the file has only $size bytes"

(cd "$dir" && env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM= timeout 250 \
  ./tolvane --import big.kvtml --into big.voc >"$e2e_root/out" 2>"$e2e_root/err")
code=$?
[ "$code" = 0 ] || fail "the import of $size bytes ended with $code: $(cat "$e2e_root/out" "$e2e_root/err")"
grep -q '2000000 new words, 1000000 new links' "$e2e_root/out" || fail "the import said \"$(cat "$e2e_root/out")\""
for text in 'word 0' 'Wort 0' 'word 999999' 'Wort 999999'; do
  grep -q -a -F "$(printf '\002%s\007' "$text")" "$dir/big.voc" || fail "big.voc lacks \"$text\""
done
note "a KVTML file of a million entries ($size bytes) imported"
