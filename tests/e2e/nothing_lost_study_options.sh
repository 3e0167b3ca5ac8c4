#!/usr/bin/env bash
# study.ini, where the Study window keeps its choices and size, is Tolvane's own file: a link in
# its place (to the vocabulary, to a device) is moved aside and never followed; a file that is
# no such file (control bytes and bytes outside the code page, a number out of range, one far
# too large) is kept aside unread and the defaults are used. Each time the vocabulary stays
# byte for byte and closing the window writes a study.ini of its own.
set -u
source "$(dirname "$0")/lib.sh" study_options "$1"

learner_folder
quiet_start_files "$dir"
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0042\000\001\002Haus\0072\005G\01000\0041\000' \
  >"$dir/words.voc"
cp "$dir/words.voc" "$e2e_root/words.before"

# One start with study.ini as the case made it: the box said, Ctrl+L and Esc in the window,
# then the files checked.
study_once() {  # what box-start
  local what=$1 said box study
  start_program "$dir"
  box=$(wait_box) || fail "$what: no box"
  said=$(box_text "$box")
  [ "${said#"$2"}" != "$said" ] || fail "$what: the box said \"$said\""
  answer_box "$box"
  launcher=$(wait_launcher) || fail "$what: no launcher"
  keys "$launcher" F5
  vocab=$(wait_window 'Dynamic Vocabulary') || fail "$what: F5 opened no vocabulary window"
  keys "$vocab" ctrl+l
  study=$(wait_window Study) || fail "$what: Ctrl+L opened no Study window"
  no_box || fail "$what: a second box"
  keys "$study" ctrl+2
  keys "$study" Escape
  wait_gone "$study" || fail "$what: Esc did not close the Study window"
  keys "$vocab" Escape
  wait_gone "$vocab" || fail "$what: the vocabulary window did not close"
  end_program "$launcher" "$app_pid"
  cmp -s "$dir/words.voc" "$e2e_root/words.before" || fail "$what: the vocabulary changed"
  [ -f "$dir/study.ini" ] && [ ! -L "$dir/study.ini" ] && grep -qx 'Mode=1' "$dir/study.ini" &&
    grep -qx 'NewWordsPerDay=20' "$dir/study.ini" ||
    fail "$what: no study.ini of its own: $(ls -l "$dir"; cat "$dir/study.ini")"
  rm -f "$dir/study.ini"
}

ln -s words.voc "$dir/study.ini"
study_once "a link to the vocabulary" '"study.ini" was a link, which Tolvane does not follow'
[ "$(readlink "$dir"/study.ini.link-*)" = words.voc ] || fail "the link was not kept aside"
rm -f "$dir"/study.ini.link-*

ln -s /dev/zero "$dir/study.ini"
study_once "a link to a device" '"study.ini" was a link, which Tolvane does not follow'
[ "$(readlink "$dir"/study.ini.link-*)" = /dev/zero ] || fail "the device link was not kept aside"
rm -f "$dir"/study.ini.link-*

kept_aside() {  # what bytes-file
  local kept
  kept=$(ls "$dir"/study.ini.unreadable-* 2>/dev/null | head -n 1)
  [ -n "$kept" ] && cmp -s "$kept" "$2" || fail "$1: the file was not kept aside as it was"
  rm -f "$dir"/study.ini.unreadable-*
}
printf '[Study]\nMode=\001\377\nWidth=\342\234\223\n' >"$e2e_root/control"
cp "$e2e_root/control" "$dir/study.ini"
study_once "control bytes" '"study.ini" could not be read, so Tolvane kept it as'
kept_aside "control bytes" "$e2e_root/control"

printf '[Study]\nMode=1\nWidth=99999\n' >"$e2e_root/range"
cp "$e2e_root/range" "$dir/study.ini"
study_once "a width out of range" '"study.ini" could not be read, so Tolvane kept it as'
kept_aside "a width out of range" "$e2e_root/range"

# Far too large to be the program's: not read (a sparse file, so nothing is written for it).
truncate -s 2G "$e2e_root/huge"
cp --sparse=always "$e2e_root/huge" "$dir/study.ini"
study_once "a huge file" '"study.ini" could not be read, so Tolvane kept it as'
[ "$(stat -c %s "$dir"/study.ini.unreadable-*)" = $((2 * 1024 * 1024 * 1024)) ] ||
  fail "the huge file was not kept aside whole"
note "ok"
