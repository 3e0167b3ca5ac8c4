#!/usr/bin/env bash
# The command line never writes over one of Tolvane's own files: an export aimed at the
# vocabulary under every spelling (relative, "./", "../", absolute, a link, a hard link), at the
# settings, the notebook, the tasks, a side file (another device's history included), another
# vocabulary, a kept version or the
# program itself, or an import into any of them but a vocabulary, ends with 1 and leaves every
# byte; a restore puts back only what reads as the
# file, and only while it can keep the version it replaces.
set -u
source "$(dirname "$0")/lib.sh" nothing_lost_own_files "$1"

learner_folder 'Mé složka'
quiet_start_files "$dir"
printf 'English,German\nhouse,Haus\ncat,Katze\n' >"$dir/words.csv"
printf 'shopping list\r\n' >"$dir/notebook.txt"

headless --import words.csv --into words.voc
[ "$code" = 0 ] || fail "the import ended with $code: $err"
headless --import words.csv --into french.voc
[ "$code" = 0 ] || fail "the second import ended with $code: $err"
# A version in backups/, as a save keeps it.
headless --import words.csv --into words.voc
mkdir -p "$dir/backups"
cp "$dir/words.voc" "$dir/backups/words.voc.20200101-000000"
printf 'x' >"$dir/setup.ini"
printf 'TOLVANE-ANSWERS\x01\x00\x00\x00\x00' >"$dir/words.voc.history"
# Another device's history and renumberings, as a sync tool brings them.
printf 'TOLVANE-ANSWERS\x01\x00\x00\x00\x00' >"$dir/words.voc.history.BBBBBBB"
printf 'TOLVANE-ANSWERS\x01\x00\x00\x00\x00' >"$dir/french.voc.history.C2C2C2C"
printf 'BBBBBBB 2 3 1\n' >"$dir/words.voc.renumbered.BBBBBBB"
ln -s words.voc "$dir/link.kvtml"
ln "$dir/words.voc" "$dir/hard.csv"

snapshot() { (cd "$dir" && find . -path ./backups -prune -o -type f -print0 | sort -z | xargs -0 sha256sum) ; }
before=$(snapshot)
backups_before=$(ls "$dir/backups")

for target in words.voc ./words.voc "../$(basename "$dir")/words.voc" "$dir/words.voc" \
  link.kvtml hard.csv langset.cfg notebook.txt voc.ini setup.ini dovaziva.dat \
  words.voc.history words.voc.schedule french.voc backups/words.voc.20200101-000000 \
  words.voc.history.BBBBBBB french.voc.history.C2C2C2C words.voc.renumbered.BBBBBBB \
  backups/new.csv tolvane "$dir/tolvane" .tolvane.lock; do
  headless --export words.voc --to "$target" --format csv
  [ "$code" = 1 ] || fail "the export to $target ended with $code: $out $err"
  grep -q 'Tolvane does not write over it' <<<"$err" || fail "the export to $target said: $err"
  [ "$(snapshot)" = "$before" ] || fail "the export to $target changed a file"
done
[ "$(ls "$dir/backups")" = "$backups_before" ] || fail "an export wrote into backups/"
[ ! -e "$dir/words.voc.schedule" ] || fail "an export made the schedule"

# Nor does an import, whose target may only be a vocabulary.
for target in langset.cfg voc.ini notebook.txt dovaziva.dat words.voc.history \
  words.voc.history.BBBBBBB words.voc.renumbered.BBBBBBB \
  backups/words.voc.20200101-000000 tolvane; do
  headless --import words.csv --into "$target"
  [ "$code" = 1 ] && grep -q 'Tolvane does not write over it' <<<"$err" ||
    fail "the import into $target ended with $code: $out $err"
  [ "$(snapshot)" = "$before" ] || fail "the import into $target changed a file"
done

# A file of the learner's own is written.
headless --export words.voc --to mine.csv
[ "$code" = 0 ] && grep -q 'Haus' "$dir/mine.csv" || fail "the export to mine.csv ended with $code: $err"
before=$(snapshot)

# Only what reads as the file is put back: a foreign file named as a version is refused.
cp /etc/passwd "$dir/backups/words.voc.20200101-000001"
headless --restore words.voc --from backups/words.voc.20200101-000001
[ "$code" = 1 ] && grep -q 'does not read as' <<<"$err" || fail "a foreign version was put back ($code: $err)"
cp /etc/passwd "$dir/backups/voc.ini.20200101-000001"
headless --restore voc.ini --from backups/voc.ini.20200101-000001
[ "$code" = 1 ] || fail "a foreign voc.ini version was put back ($code: $err)"
truncate -s 3G "$dir/backups/notebook.txt.20200101-000001"
headless --restore notebook.txt --from backups/notebook.txt.20200101-000001
[ "$code" = 1 ] || fail "a 3 GB notebook version was put back ($code: $err)"
rm -f "$dir/backups/notebook.txt.20200101-000001"
headless --restore /etc/passwd --from backups/words.voc.20200101-000000
[ "$code" = 1 ] && grep -q 'not one of the files Tolvane keeps' <<<"$err" ||
  fail "a restore of a file Tolvane does not keep ended with $code: $err"
now=$(snapshot); [ "$now" = "$before" ] || fail "a refused restore changed a file: $(diff <(echo "$before") <(echo "$now"))"

# A restore that cannot keep the present version first does nothing: a learner (not root)
# whose backups folder takes no new file.
if [ "$(id -u)" = 0 ]; then
  as_learner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown -R 65534:65534 "$dir"
  chmod o+x "$e2e_root"
else
  as_learner=()
fi
chmod a-w "$dir/backups"
printf 'changed' >>"$dir/words.voc"
cp "$dir/words.voc" "$e2e_root/words.changed"
(cd "$dir" && env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM= timeout 60 "${as_learner[@]}" \
  ./tolvane --restore words.voc --from backups/words.voc.20200101-000000 >"$e2e_root/out" 2>"$e2e_root/err")
code=$?
[ "$code" = 1 ] && grep -q 'Cannot keep the present version' "$e2e_root/err" ||
  fail "a restore that could not keep the present version ended with $code: $(cat "$e2e_root/err")"
cmp -s "$dir/words.voc" "$e2e_root/words.changed" || fail "the restore replaced a version it could not keep"
chmod u+w "$dir/backups"
cp "$e2e_root/words.changed" "$dir/words.voc"

# The version that holds the present bytes already is named as the one kept.
cp "$dir/words.voc" "$dir/backups/words.voc.20200102-000000"
headless --restore words.voc --from backups/words.voc.20200101-000000
[ "$code" = 0 ] && grep -q 'is kept as' <<<"$out" || fail "the restore said: $code $out $err"
note "ok"
