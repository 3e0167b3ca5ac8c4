#!/usr/bin/env bash
# A vocabulary of several megabytes is read on every core, each core its own part of the file.
# Read so by the running program in a folder outside the code page, then saved by an Add, it
# comes back byte for byte with the new word after it: every word of every part was read as
# it stands (code-page letters, texts longer than a list keeps beside its lines, notes,
# pronunciations, hidden words, records across the pieces the file is read in). No side file is
# made beside it, and an order file an older version kept beside it is neither believed nor
# touched: the next start shows the same lists. The save drops a big backup no longer kept from
# the folder at once.
set -u
source "$(dirname "$0")/lib.sh" big_vocabulary "$1"
command -v python3 >/dev/null || fail "python3 is missing"

learner_folder "Wörter 単語"
quiet_start_files "$dir"
highest=$(python3 - "$dir/words.voc" <<'EOF'
import random, sys
random.seed(7)
letters = b"abcdefghijklmnopqrstuvwxyz" + bytes([0xE1, 0xE8, 0xEC, 0xF8, 0x9A, 0x9E, 0xFD, 0xDF])
def text(n):
    return bytes(random.choice(letters) for _ in range(n))
out = bytearray(b"Vocabulary v0.1")
count = 160000
for i in range(1, count + 1):
    long_word = i % 37 == 0
    out += b"\x01\x02" + text(random.randint(20, 60) if long_word else random.randint(3, 12))
    if i % 3 == 0:
        out += b"\x03" + text(random.randint(2, 20))
    out += b"\x07" + b"%X" % i + b"\x05" + (b"E" if i % 2 else b"G")
    out += b"\x08" + (b"FF" if i % 31 == 0 else b"%02X" % random.randint(0, 9))
    links = [i + 1 if i % 2 else i - 1] + ([random.randint(1, count)] if i % 5 == 0 else [])
    for link in links:
        out += b"\x04" + b"%X" % link
        if random.randint(0, 3) == 0:
            out += b"\x06" + text(random.randint(1, 30))
    out += b"\x00"
open(sys.argv[1], "wb").write(out)
print(count)
EOF
) || fail "the vocabulary was not made"
size=$(stat -c %s "$dir/words.voc")
[ "$size" -gt $((4 << 20)) ] || fail "the vocabulary has only $size bytes, too few for the cores"
cp "$dir/words.voc" "$e2e_root/words.before"

# A start with the vocabulary window opened by F5; sets $launcher and $vocab.
open_vocabulary() {  # what
  start_program "$dir"
  launcher=$(wait_launcher 600) || fail "no launcher ($1)"
  no_box || fail "the start said ($1): $(box_text "$(window_id 'Tolvane!')")"
  keys "$launcher" F5
  vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window ($1)"
}
# A full backups folder: twenty versions of yesterday and a big one of two months ago, which the
# Add's save no longer keeps (nor the oldest of yesterday's).
mkdir -p "$dir/backups"
yesterday=$(date -d yesterday +%Y%m%d)
for ((n = 10; n < 30; n++)); do echo "earlier" >"$dir/backups/words.voc.$yesterday-08${n}00"; done
old_big="words.voc.$(date -d '60 days ago' +%Y%m%d)-090000"
truncate -s 6M "$dir/backups/$old_big"
open_vocabulary "the first start"
# The first lines of both lists, the words sorted.
window_lists 'Dynamic Vocabulary' "$app_pid" 40 >"$e2e_root/lists.sorted"
[ "$(grep -c ' | ' "$e2e_root/lists.sorted")" -ge 2 ] ||
  fail "the lists are not both filled: $(cat "$e2e_root/lists.sorted")"
keys "$vocab" alt+v
sleep 0.3  # the page changes
add_in_word_entry "$vocab" house
# The new word's id skips one after the highest read, as after every load.
{
  cat "$e2e_root/words.before"
  printf '\001\002house\007%X\005E\01000' $((highest + 2))
} >"$e2e_root/words.expected"
wait_until 300 cmp -s "$dir/words.voc" "$e2e_root/words.expected" ||
  fail "the saved vocabulary is not the one read with the new word after it"
no_box || fail "a box is open: $(box_text "$(window_id 'Tolvane!')")"
# The save kept the version it replaced and dropped the two; the big one is gone from the folder
# at once and from the disk soon after, no temporary name left for it.
cmp -s "$dir/backups/$(ls "$dir/backups" | sort | tail -n 1)" "$e2e_root/words.before" ||
  fail "the version the save replaced is not the newest backup"
[ ! -e "$dir/backups/$old_big" ] && [ ! -e "$dir/backups/words.voc.$yesterday-081000" ] ||
  fail "a version no longer kept is still there: $(ls "$dir/backups")"
[ "$(ls "$dir/backups" | wc -l)" = 20 ] || fail "not twenty backups: $(ls "$dir/backups")"
wait_until 100 eval '! ls -A "$dir/backups" | grep -q tolvane-save-' ||
  fail "a removed backup is left under a temporary name: $(ls -A "$dir/backups")"
keys "$entry" Escape
keys "$vocab" Escape
wait_gone "$vocab" || fail "Esc did not close the vocabulary window"
end_program "$launcher" "$app_pid"
cmp -s "$dir/words.voc" "$e2e_root/words.expected" || fail "words.voc changed at the end"

# Nothing but the vocabulary's own files beside it: no order kept.
[ ! -e "$dir/words.voc.order" ] || fail "an order was kept beside the vocabulary ($(ls -l "$dir"))"
# An order file an older version kept: its header names the file as it is, its indexes run
# backwards. The next start sorts, shows the same lists, and leaves the file as it was.
order="$dir/words.voc.order"
python3 - "$order" $((highest + 1)) <<'EOF'
import struct, sys
count = int(sys.argv[2])
head = b"Tolvane order 1\n" + bytes(40) + struct.pack("<Q", count)
open(sys.argv[1], "wb").write(head + b"".join(struct.pack("<I", count - 1 - k) for k in range(count)))
EOF
cp "$order" "$e2e_root/order.old"
open_vocabulary "an old order file beside the vocabulary"
window_lists 'Dynamic Vocabulary' "$app_pid" 40 >"$e2e_root/lists.now"
cmp -s "$e2e_root/lists.sorted" "$e2e_root/lists.now" ||
  fail "the lists differ from the sorted ones: $(diff "$e2e_root/lists.sorted" "$e2e_root/lists.now" | head -c 600)"
keys "$vocab" Escape
wait_gone "$vocab" || fail "Esc did not close the vocabulary window"
end_program "$launcher" "$app_pid"
cmp -s "$dir/words.voc" "$e2e_root/words.expected" || fail "words.voc changed at the second end"
cmp -s "$order" "$e2e_root/order.old" || fail "the old order file was changed"

summary "big vocabulary read on every core" "words.voc, words.voc.order" \
  "160,000 words ($size bytes) read in \"Wörter 単語\", a word added, saved; an old order file beside it" 3 1 2
note "read on every core and saved back byte for byte, the new word after it"
note "no order kept beside it; an old one not believed and left as it was"
