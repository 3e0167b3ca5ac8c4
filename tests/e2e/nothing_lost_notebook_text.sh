#!/usr/bin/env bash
# The notebook takes only what its file can hold. An emoji or a CJK character, typed or inside
# a paste, is refused whole with the box naming it, and the text kept with OK holds no "?":
# exactly what was typed and pasted in the code page (Windows-1250), nothing cut.
set -u
source "$(dirname "$0")/lib.sh" notebook_text "$1"

learner_folder
quiet_start_files "$dir"
keyboard_for 'Lekce č. 5' 😀 学
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F7
notebook=$(wait_window 'Notebook') || fail "F7 opened no notebook"
type_text "$notebook" 'Lekce č. 5'

runs=0 kept=0
# How | what | the character the box names.
while IFS='|' read -r how text code; do
  if [ "$how" = typed ]; then
    type_text "$notebook" "$text"
  else
    clipboard_put "$text"
    keys "$notebook" ctrl+v
  fi
  expect_box "Tolvane cannot store the character $code here, so nothing was entered."
  runs=$((runs + 1))
done <<'CASES'
typed|😀|U+1F600
pasted|a😀b|U+1F600
typed|学|U+5B66
pasted| dům 家|U+5BB6
pasted|x€y😀|U+1F600
CASES

# What the code page holds goes in, typed and pasted.
type_text "$notebook" ' ok'
clipboard_put ' – Straße'
keys "$notebook" ctrl+v
no_box || fail "a box appeared for text the code page holds: $(box_text "$(window_id 'Tolvane!')")"
press_button Notebook OK "$app_pid"
wait_gone "$notebook" || fail "OK did not close the notebook"
# "Lekce č. 5 ok – Straße" in Windows-1250: č E8, – 96, ß DF.
printf 'Lekce \350. 5 ok \226 Stra\337e' >"$e2e_root/expected"
wait_until 100 cmp -s "$dir/notebook.txt" "$e2e_root/expected" ||
  fail "notebook.txt holds $(od -v -An -c "$dir/notebook.txt" | tr -s ' \n' ' ')"
kept=$runs
end_program "$launcher" "$app_pid"

summary "characters outside the code page" "notebook.txt" "emoji and CJK typed and pasted into the notebook, then OK" \
  "$runs" "$kept" 1
