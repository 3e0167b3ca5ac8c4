#!/usr/bin/env bash
# A new learner's first run: the first start's boxes, then the Welcome window, whose examples
# (English and Spanish, the choice it offers when the system names no language of its own)
# fill the first vocabulary; the vocabulary window shows them at once, the files hold them,
# and the next start shows no Welcome.
set -u
source "$(dirname "$0")/lib.sh" first_run_welcome "$1"

learner_folder
start_program "$dir"
expect_box 'voc.ini not found, I make new...'
expect_box 'Vocabulary file not exist'
expect_box 'Setup file not found'
expect_box 'soubor jazykove sady neexistuje'
expect_box 'File of "Dovaziva" not found!, I make new..."dovaziva.dat"'
welcome=$(wait_window 'Welcome') || fail "no Welcome window after the first start's boxes"
[ -n "${E2E_KEEP:-}" ] && mkdir -p "$E2E_KEEP" && import -window root "$E2E_KEEP/first_run_welcome.png"
keys "$welcome" alt+e
wait_gone "$welcome" || fail "\"Start with examples\" did not close the Welcome window"

wait_until 100 eval 'window_lists "Dynamic Vocabulary" '"$app_pid"' | grep -qE "(^| )casa( |\$)"' ||
  fail "the vocabulary window does not list the examples: $(window_lists 'Dynamic Vocabulary' "$app_pid" | head -5)"
[ "$(head -c 15 "$dir/My words.voc")" = 'Vocabulary v0.1' ] || fail "My words.voc is no vocabulary"
[ "$(stat -c %s "$dir/My words.voc")" -gt 4000 ] || fail "My words.voc holds too few words"
grep -q 'Spanish' "$dir/langset.cfg" && grep -q 'English' "$dir/langset.cfg" ||
  fail "langset.cfg lacks the two languages"
launcher=$(wait_launcher) || fail "no launcher"
end_program "$launcher" "$app_pid"
head -c 12 "$dir/voc.ini" | tail -c 11 | grep -q 'My words.vo' || fail "voc.ini does not name My words.voc"

# The next start: no Welcome, the words still there (setup.ini is written only by the launcher
# setup, so its box comes again).
start_program "$dir"
expect_box 'Setup file not found'
launcher=$(wait_launcher) || fail "no launcher at the second start; windows: $(visible_windows); $(tail -c 300 "$app_log")"
sleep 1
[ -z "$(window_id 'Welcome')" ] || fail "the Welcome window came again"
no_box || fail "a box at the second start"
end_program "$launcher" "$app_pid"
echo "first_run_welcome: the first run ended with the examples listed, and the next start showed no Welcome"
