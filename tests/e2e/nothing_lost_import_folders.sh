#!/usr/bin/env bash
# A command run from another folder works in the folder of its vocabulary: its langset.cfg (the
# words are filed under that set's ids, not those of the folder the shell is in), its backups,
# its lock (refused while Tolvane runs there), and nothing made where the shell stands. The
# program is a copy in a third folder, as an installed one is, so that its own folder's lock
# is no other's.
set -u
source "$(dirname "$0")/lib.sh" import_folders "$1"

learner_folder 'Wörter 単語'
quiet_start_files "$dir"
# The learner's set: English E, French F. The shell's folder has a set of its own: English E,
# Finnish F.
langset() {  # second-language
  printf '\x03LFS'
  printf 'EF'
  head -c 18 /dev/zero
  lp_string English 15
  lp_string "$1" 15
  head -c $((18 * 16)) /dev/zero
}
langset French >"$dir/langset.cfg"
shell="$e2e_root/shell"
bin="$e2e_root/bin"
mkdir -p "$shell" "$bin"
cp "$e2e_program" "$bin/tolvane"
langset Finnish >"$shell/langset.cfg"
cp "$shell/langset.cfg" "$e2e_root/shell.langset"
cp "$dir/langset.cfg" "$e2e_root/learner.langset"
printf 'English,French\nhouse,maison\n' >"$shell/french.csv"

headless() {  # arguments...
  (cd "$shell" && env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM= timeout 60 \
    "$bin/tolvane" "$@" >"$e2e_root/out" 2>"$e2e_root/err")
  code=$?
  out=$(cat "$e2e_root/out")
  err=$(cat "$e2e_root/err")
}

headless --import french.csv --into "../$(basename "$dir")/words.voc"
[ "$code" = 0 ] || fail "the import from another folder ended with $code: $out $err"
# maison is French, id F of the learner's set, which needs no new language.
grep -q -a "$(printf 'maison\a2\005F')" "$dir/words.voc" ||
  fail "maison is not filed as French: $(od -c "$dir/words.voc" | head -4)"
grep -q 'Imported ".*/shell/french.csv" into "words.voc"' <<<"$out" && grep -q '0 new languages' <<<"$out" ||
  fail "the import said \"$out\""
cmp -s "$dir/langset.cfg" "$e2e_root/learner.langset" || fail "the learner's langset.cfg changed"
cmp -s "$shell/langset.cfg" "$e2e_root/shell.langset" || fail "the shell folder's langset.cfg changed"
for made in words.voc backups .tolvane.lock; do
  [ ! -e "$shell/$made" ] || fail "$made was made in the shell's folder"
done
[ -d "$dir/backups" ] || fail "the version before the import was not kept in the learner's backups"

# The export from there reads the learner's set too.
headless --export "$dir/words.voc" --to out.csv
[ "$code" = 0 ] && grep -q 'English,French' "$shell/out.csv" ||
  fail "the export from another folder ended with $code: $err; $(cat "$shell/out.csv" 2>/dev/null)"

# While Tolvane runs in the learner's folder, the command is refused there.
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
cp "$dir/words.voc" "$e2e_root/words.before"
printf 'English,French\ncat,chat\n' >"$shell/more.csv"
headless --import more.csv --into "$dir/words.voc"
[ "$code" = 1 ] && grep -q 'Tolvane is running in the folder' <<<"$err" ||
  fail "an import while Tolvane runs in the vocabulary's folder ended with $code: $out $err"
cmp -s "$dir/words.voc" "$e2e_root/words.before" || fail "the refused import changed words.voc"
end_program "$launcher" "$app_pid"

# Installed (the program's folder not writable by its user), a vocabulary named without a
# folder is one of the learner's Tolvane folder, TOLVANE_HOME, with its set.
home="$e2e_root/home"
mkdir -p "$home" "$e2e_root/elsewhere"
langset French >"$home/langset.cfg"
cp "$shell/french.csv" "$e2e_root/elsewhere/french.csv"
chmod 755 "$e2e_root" "$bin"
chown -R nobody "$home" "$e2e_root/elsewhere"
(cd "$e2e_root/elsewhere" && env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM= HOME="$home" \
  TOLVANE_HOME="$home" timeout 60 setpriv --reuid=nobody --regid=nogroup --clear-groups \
  "$bin/tolvane" --import french.csv --into words.voc >"$e2e_root/out" 2>"$e2e_root/err")
code=$?
[ "$code" = 0 ] || fail "the installed import ended with $code: $(cat "$e2e_root/out" "$e2e_root/err")"
grep -q -a "$(printf 'maison\a2\005F')" "$home/words.voc" ||
  fail "the installed import did not go to TOLVANE_HOME's words.voc as French"
[ ! -e "$e2e_root/elsewhere/words.voc" ] && [ ! -e "$e2e_root/elsewhere/langset.cfg" ] ||
  fail "the installed import wrote where the shell stands"
note "from another folder: the vocabulary's own set, backups and lock; nothing made where the shell stands; installed, TOLVANE_HOME's"
