#!/usr/bin/env bash
# Every text of an imported file is stored or named, with its row, column and reason, and exit 3
# says that one was not; hostile files end in a refusal, never a crash or a freeze. Headless, as
# a script of the learner's runs it: KVTML languages named with brackets (also a vocabulary's own
# "Deutsch (CH)" exported and read back), a translation of an identifier the file never declares,
# a second translation of one language, an entity the file does not declare, an Anki note
# beginning with "#", an Anki column of no language (its tags column is the file's own), a word of a million letters, a letter under 200,000 combining marks, a
# KVTML text nested 100,000 deep, and a CSV row of 20 million empty fields in bounded memory.
set -u
source "$(dirname "$0")/lib.sh" import_texts "$1"

learner_folder
quiet_start_files "$dir"

headless_seconds=120
# The text of a vocabulary file without its tag bytes, one field a line.
texts_of() { tr '\001-\010' '\n' <"$1"; }

kvtml_head='<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE kvtml PUBLIC "kvtml2.dtd" "http://edu.kde.org/kvtml/kvtml2.dtd">
<kvtml version="2.0"><information><generator>kwordquiz 23.04</generator></information>'
ids='<identifiers><identifier id="0"><name>English (US)</name><locale>en</locale></identifier>
<identifier id="1"><name>Deutsch (CH)</name><locale>de</locale></identifier></identifiers>'
plain='<identifiers><identifier id="0"><name>English</name></identifier>
<identifier id="1"><name>German</name></identifier></identifiers>'
entry() {  # id translations...
  local id=$1
  shift
  printf '<entry id="%s">%s</entry>\n' "$id" "$*"
}
tr_() { printf '<translation id="%s"><text>%s</text></translation>' "$1" "$2"; }

# Case | file | its bytes (a command) | options | exit | stderr holds | vocabulary holds
{
  echo "$kvtml_head$ids<entries>"
  entry 0 "$(tr_ 0 house)$(tr_ 1 Haus)"
  entry 1 "$(tr_ 0 cat)$(tr_ 1 Katze)"
  echo '</entries></kvtml>'
} >"$dir/brackets.kvtml"
{
  echo "$kvtml_head$plain<entries>"
  entry 0 "$(tr_ 0 tree)$(tr_ 1 Baum)$(tr_ 2 'hint: green')"
  echo '</entries></kvtml>'
} >"$dir/undeclared.kvtml"
{
  echo "$kvtml_head$plain<entries>"
  entry 0 "$(tr_ 0 dog)$(tr_ 1 Hund)$(tr_ 1 Köter)"
  echo '</entries></kvtml>'
} >"$dir/second.kvtml"
{
  echo "$kvtml_head$plain<entries>"
  entry 0 "$(tr_ 0 'bird&nbsp;song')$(tr_ 1 Vogelsang)"
  echo '</entries></kvtml>'
} >"$dir/entity.kvtml"
printf '#separator:tab\n#html:false\n#columns:English\tGerman\n#1 hit\tNummer eins\nsong\tLied\n' \
  >"$dir/hash.txt"
printf '#separator:tab\n#columns:English\tGerman\t(hint)\tTags\n#tags column:4\nsong\tLied\tsing it\tmusic\n' \
  >"$dir/hint.txt"
{
  printf 'English,German\nhouse,'
  head -c 1000000 /dev/zero | tr '\0' 'a'
  printf '\ncat,Katze\n'
} >"$dir/long.csv"
/usr/bin/python3 -c "import sys; sys.stdout.write('English,Greek\nwater,a' + '\u0301' * 200000 + '\nbook,βιβλίο\n')" \
  >"$dir/marks.csv"
{
  echo "$kvtml_head$ids<entries><entry id=\"0\"><translation id=\"0\"><text>"
  for ((i = 0; i < 1000; i++)); do printf '<b><b><b><b><b><b><b><b><b><b>'; done
  for ((i = 0; i < 10; i++)); do printf '%s' "$(printf '<b>%.0s' {1..10000})"; done
  echo 'x</text></translation></entry></entries></kvtml>'
} >"$dir/deep.kvtml"

cases="brackets|brackets.kvtml|--into b.voc|0|^$|Katze
undeclared identifier|undeclared.kvtml|--into u.voc|0|^$|hint: green
second translation|second.kvtml|--into s.voc --any-script --skip-unrepresentable|3|row 1 (line 5), column 4: the entry has a second translation in this language|Hund
undeclared entity|entity.kvtml|--into e.voc --skip-unrepresentable|3|row 1 (line 5), column 1: the text refers to an entity that the file does not declare|Vogelsang
note beginning with #|hash.txt|--into h.voc|0|^$|#1 hit
a column of no language|hint.txt|--into n.voc --skip-unrepresentable|3|row 1 (line 4), column 3: the column holds no language's word, pronunciation or note|Lied
a million letters|long.csv|--into l.voc --skip-unrepresentable|3|row 1 (line 2), column 2: the text is longer than 4096 bytes|Katze
combining marks|marks.csv|--into m.voc --any-script --skip-unrepresentable|3|row 1 (line 2), column 2: a letter carries more than 16 combining marks|βιβλίο
nested 100,000 deep|deep.kvtml|--into d.voc|1|nests its elements more than 256 deep|"
while IFS='|' read -r label file options expected message holds; do
  # shellcheck disable=SC2086
  headless --import "$file" $options
  [ "$code" = "$expected" ] || fail "$label: the import ended with $code, not $expected: $out $err"
  grep -q -- "$message" <<<"$err" || fail "$label: the standard error said \"$err\""
  into=${options#--into }
  into=${into%% *}
  if [ -n "$holds" ]; then
    texts_of "$dir/$into" | grep -q -x -F -- "$holds" || fail "$label: $into does not hold \"$holds\""
  elif [ -e "$dir/$into" ]; then
    fail "$label: $into was made"
  fi
done <<<"$cases"
# The languages' names keep their brackets, and the undeclared one is a language of its own.
for name in 'English (US)' 'Deutsch (CH)' 'Language 3' 'German'; do
  grep -q -a -F "$name" "$dir/langset.cfg" || fail "langset.cfg lacks \"$name\""
done

# A vocabulary's own language with brackets goes out to KVTML and comes back whole.
headless --export b.voc --to out.kvtml
[ "$code" = 0 ] || fail "the export ended with $code: $err"
headless --import out.kvtml --into again.voc
[ "$code" = 0 ] && cmp -s "$dir/again.voc" "$dir/b.voc" ||
  fail "b.voc exported and read back gave another vocabulary ($code: $out $err)"

# A row of 20 million empty fields is read in little more memory than its bytes: under 400 MiB
# of address space (the start itself takes about 100).
head -c 20000000 /dev/zero | tr '\0' ',' >"$e2e_root/commas"
{ printf 'English,German\nhouse,Haus'; cat "$e2e_root/commas"; printf '\ncat,Katze\n'; } >"$dir/wide.csv"
if $e2e_sanitized; then
  headless --import wide.csv --into w.voc
else
  (cd "$dir" && env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM= timeout 120 \
    prlimit --as=$((400 * 1024 * 1024)) ./tolvane --import wide.csv --into w.voc \
    >"$e2e_root/out" 2>"$e2e_root/err")
  code=$?
  err=$(cat "$e2e_root/err")
fi
[ "$code" = 0 ] && texts_of "$dir/w.voc" | grep -q -x Katze ||
  fail "the row of 20 million empty fields ended the import with $code: $err"
note "brackets, undeclared identifiers, second translations, entities, '#' notes, long texts, marks, deep nesting and a wide row: each text stored or named"
