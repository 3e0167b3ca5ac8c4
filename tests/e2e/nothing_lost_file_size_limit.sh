#!/usr/bin/env bash
# A limit on the size of files (ulimit -f) that the vocabulary outgrows: the save that would
# cross it fails like a full disk. The learner sees "Voc. file can't be created", the program
# goes on, the file keeps its last saved bytes and no half-written file is left. The order of a
# big vocabulary, kept beside it at the end, outgrows the limit too: then nothing is kept and
# nobody is told, since the next start only sorts again.
set -u
source "$(dirname "$0")/lib.sh" file_size_limit "$1"
command -v prlimit >/dev/null || fail "prlimit is missing (util-linux)"

learner_folder
quiet_start_files "$dir"
{
  printf 'Vocabulary v0.1'
  for ((i = 1; i <= 200; i++)); do printf '\001\002word%d\007%X\005E\01000' "$i" "$i"; done
} >"$dir/words.voc"
# Room for one short word more: "tree" takes 14 bytes.
limit=$(($(stat -c %s "$dir/words.voc") + 20))
start_program "$dir" prlimit --fsize="$limit"
launcher=$(wait_launcher) || fail "no launcher under the limit"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
keys "$vocab" alt+v
sleep 0.3  # the page changes
add_in_word_entry "$vocab" tree
wait_until 100 eval 'grep -aq tree "$dir/words.voc"' || fail "the Add of tree was not saved"
cp "$dir/words.voc" "$e2e_root/words.tree"
click_at "$entry" 148 43
keys "$entry" ctrl+a
type_text "$entry" "a word much too long for the room that is left"
press_button 'Add New...' Add "$app_pid"
expect_box "Voc. file can't be created"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended at the limit"
cmp -s "$dir/words.voc" "$e2e_root/words.tree" || fail "words.voc is not the last saved file"
leftovers=$(cd "$dir" && ls -A | grep 'tolvane-save-')
[ -z "$leftovers" ] || fail "a half-written file is left: $leftovers"
press_button 'Add New...' OK "$app_pid"
wait_gone "$entry" || fail "OK did not close the word entry dialog"
no_box || fail "a box is still open: $(box_text "$(window_id 'Tolvane!')")"
kill "$app_pid"
wait "$app_pid" 2>/dev/null

# 70,000 words opened and closed under a limit of 200 KB that the files written at the end
# (voc.ini, langset.cfg) fit: nothing is written beside the vocabulary, nothing is said.
python3 - "$dir/words.voc" <<'EOF' || fail "the big vocabulary was not made"
import sys
out = bytearray(b"Vocabulary v0.1")
for i in range(1, 70001):
    out += b"\x01\x02w%d\x07%X\x05E\x0800" % ((i * 7919) % 70001, i)
open(sys.argv[1], "wb").write(out)
EOF
cp "$dir/words.voc" "$e2e_root/words.big"
start_program "$dir" prlimit --fsize=200000
launcher=$(wait_launcher) || fail "no launcher for the big vocabulary"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
keys "$vocab" Escape
wait_gone "$vocab" || fail "Esc did not close the vocabulary window"
end_program "$launcher" "$app_pid"
[ ! -e "$dir/words.voc.order" ] || fail "an order was kept beside the vocabulary"
leftovers=$(cd "$dir" && ls -A | grep 'tolvane-save-')
[ -z "$leftovers" ] || fail "a half-written file is left: $leftovers"
cmp -s "$dir/words.voc" "$e2e_root/words.big" || fail "the big words.voc changed"

summary "file size limit" "words.voc" \
  "a word added that outgrows ulimit -f, after one that fits; a big vocabulary opened and closed under it" 3 2 1
note "the save past the limit failed and was said; the program went on"
note "the big vocabulary's start and end wrote nothing beside it, said nothing, left nothing"
