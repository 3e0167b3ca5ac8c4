#!/usr/bin/env bash
# A vocabulary's history and schedule are Tolvane's own files: a symbolic link found in their
# place is moved aside and never followed. Two answers on the Teacher page with the history a
# link to another vocabulary and the schedule a link to the vocabulary itself leave both
# vocabularies byte for byte, keep the links aside (their targets untouched), and write real
# history and schedule files; a link to a device gets no copy made beside the device.
set -u
source "$(dirname "$0")/lib.sh" side_file_links "$1"

learner_folder 'Odkazy ✓'
quiet_start_files "$dir"
# house and home, answered by Haus (hidden, so never asked itself).
printf 'Vocabulary v0.1\001\002house\0071\005E\01000\0043\000\001\002home\0072\005E\01000\0043\000\001\002Haus\0073\005G\010FF\0041\0042\000' \
  >"$dir/words.voc"
printf 'Vocabulary v0.1\001\002roof\0071\005E\01000\000' >"$dir/french.voc"
# The Teacher page first.
printf '\x00' | dd of="$dir/voc.ini" bs=1 seek=288 conv=notrunc status=none
ln -s french.voc "$dir/words.voc.history"
ln -s words.voc "$dir/words.voc.schedule"
cp "$dir/words.voc" "$e2e_root/words.before"
cp "$dir/french.voc" "$e2e_root/french.before"

start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
said=""
for text in Haus Hxus; do
  click_at "$vocab" 200 331  # the answer field
  type_text "$vocab" "$text"
  keys "$vocab" Return
  # Each link is said once, as it is moved.
  while box=$(wait_box 20) && [ -n "$box" ]; do
    said+="$(box_text "$box");"
    answer_box "$box"
  done
  equls=$(wait_window 'Next equivalents\.\.\.') || fail "no equivalents window; said: $said"
  keys "$equls" Return
  wait_gone "$equls" || fail "OK did not close the equivalents window"
done
grep -q 'words.voc.history" was a link' <<<"$said" && grep -q 'words.voc.schedule" was a link' <<<"$said" ||
  fail "the links were not said: $said"

cmp -s "$dir/french.voc" "$e2e_root/french.before" || fail "an answer wrote through the history's link"
cmp -s "$dir/words.voc" "$e2e_root/words.before" || fail "an answer wrote through the schedule's link"
[ -f "$dir/words.voc.history" ] && [ ! -L "$dir/words.voc.history" ] &&
  head -c 15 "$dir/words.voc.history" | grep -q TOLVANE-ANSWERS || fail "no history of its own was written"
[ -f "$dir/words.voc.schedule" ] && [ ! -L "$dir/words.voc.schedule" ] || fail "no schedule of its own was written"
[ "$(readlink "$dir"/words.voc.history.link-*)" = french.voc ] &&
  [ "$(readlink "$dir"/words.voc.schedule.link-*)" = words.voc ] || fail "the links were not kept aside: $(ls -a "$dir")"
# No keeps words.voc as it was; the scores are the test's, not the links'.
keys "$launcher" Escape
expect_box 'Your score have hanged!, do you want to save changes?' n
wait_exit "$app_pid"
cmp -s "$dir/words.voc" "$e2e_root/words.before" || fail "the end wrote words.voc"

# A link to a device: no copy is made beside the device, and the program goes on.
rm "$dir"/words.voc.history "$dir"/words.voc.history.link-*
ln -s /dev/zero "$dir/words.voc.history"
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher the second time"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "no vocabulary window the second time"
click_at "$vocab" 200 331
type_text "$vocab" Haus
keys "$vocab" Return
box=$(wait_box) || fail "the device link was not said"
grep -q 'was a link' <<<"$(box_text "$box")" || fail "the box said: $(box_text "$box")"
answer_box "$box"
equls=$(wait_window 'Next equivalents\.\.\.') || fail "no equivalents window the second time"
keys "$equls" Return
wait_gone "$equls" || fail "OK did not close the equivalents window"
keys "$launcher" Escape
expect_box 'Your score have hanged!, do you want to save changes?' n
wait_exit "$app_pid"
ls /dev/zero.* >/dev/null 2>&1 && fail "a copy was made beside /dev/zero: $(ls /dev/zero.*)"
[ "$(readlink "$dir"/words.voc.history.link-*)" = /dev/zero ] || fail "the device link was not kept aside"
note ok
