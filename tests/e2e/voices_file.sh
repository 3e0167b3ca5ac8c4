#!/usr/bin/env bash
# voices.ini as the built program meets it, and the speech keys on a desktop whose speech
# service is not there (Qt's real plugin and libspeechd, no speech-dispatcher to be had):
# 1. voices.ini a symbolic link to the learner's vocabulary: moved aside at the start (said in
#    a box), and "OK" in the "Voices" window (Menu key in "Vocabulary Setup", its last item)
#    writes a plain voices.ini; the vocabulary keeps its bytes.
# 2. voices.ini of foreign bytes: kept aside as it was, and the next "OK" writes a plain file
#    with the choices, byte for byte.
# 3. Ctrl+Space and "Try" with no speech service: the box naming what is missing and its Debian
#    package, once in the run; nothing else happens.
set -u
source "$(dirname "$0")/lib.sh" voices_file "$1"
# Under AddressSanitizer, its strstr check makes libspeechd's reading of the voice list take
# minutes on a busy machine: that check alone is left out here, as in the real speech test.
$e2e_sanitized && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_strstr=0"

# A desktop without the speech service: libspeechd would start speech-dispatcher, which this
# configuration of the test's own forbids, and no socket of another run is in reach.
export XDG_CONFIG_HOME=$e2e_root/config
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
echo 'DisableAutoSpawn' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
export SPEECHD_ADDRESS=unix_socket:$e2e_root/no-speechd.sock
unset PULSE_SERVER

learner_folder
quiet_start_files "$dir"
{
  printf 'Vocabulary v0.1'
  printf '\001\002house\0071\005E\01000\0042\000'
  printf '\001\002Haus\0072\005G\01000\0041\000'
} >"$dir/words.voc"
vocabulary_bytes=$(od -An -tx1 "$dir/words.voc")
ln -s words.voc "$dir/voices.ini"

# The "Voices" window from the setup window's menu; $1 run in it before "OK" (Alt+O).
in_voices_window() {  # keys...
  press_button 'Dynamic Vocabulary' Setup "$app_pid"
  setup=$(wait_window 'Vocabulary Setup') || fail "no setup window"
  keys "$setup" Menu
  sleep 0.5  # the menu opens and holds the keyboard
  xdotool key --clearmodifiers Up Return >/dev/null 2>&1 || fail "xdotool key Up Return failed"
  voices=$(wait_window Voices) || fail "the setup window's last menu item opened no Voices window"
  [ "$(window_lists Voices "$app_pid")" = "English | German" ] ||
    fail "the Voices window lists: $(window_lists Voices "$app_pid")"
  [ $# -eq 0 ] || keys "$voices" "$@"
  keys "$voices" alt+o
}
close_setup() {
  wait_gone "$voices" || fail "OK did not close the Voices window"
  keys "$setup" alt+o
  wait_gone "$setup" || fail "OK did not close the setup window"
}

# --- 1. A link where voices.ini was --------------------------------------------------------
start_program "$dir"
id=$(wait_box) || fail "no box about the link at the start"
text=$(box_text "$id")
[[ "$text" == '"voices.ini" was a link, which Tolvane does not follow for its own files: it is kept as "voices.ini.link-'*'", and what it led to is left alone.' ]] ||
  fail "the start said: $text"
answer_box "$id"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
in_voices_window
close_setup
[ "$(od -An -tx1 "$dir/words.voc")" = "$vocabulary_bytes" ] || fail "the vocabulary changed through the link"
[ ! -L "$dir/voices.ini" ] && [ -L "$(echo "$dir"/voices.ini.link-*)" ] || fail "the link was not moved aside"
[ "$(head -n 1 "$dir/voices.ini")" = '[Voices]' ] || fail "voices.ini after OK: $(od -c "$dir/voices.ini" | head -3)"
keys "$vocab" Escape
wait_gone "$vocab" || fail "Escape did not close the vocabulary window"
end_program "$launcher" "$app_pid"
[ "$(od -An -tx1 "$dir/words.voc")" = "$vocabulary_bytes" ] || fail "the vocabulary changed at the end"

# --- 2. Foreign bytes -----------------------------------------------------------------------
rm -f "$dir/voices.ini" "$dir"/voices.ini.link-*
printf '\x89PNG\r\n\x1a\n\x00\x01[Voices]\n' >"$dir/voices.ini"
foreign=$(od -An -tx1 "$dir/voices.ini")
start_program "$dir"
id=$(wait_box) || fail "no box about the foreign file"
answer_box "$id"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
# English chosen (the first row), three steps faster; "Try" with no service says so once.
in_voices_window alt+r Right Right Right alt+t
expect_box 'Tolvane cannot speak the words: the speech service (speech-dispatcher) is missing. The Debian package "speech-dispatcher" brings it.'
close_setup
kept=("$dir"/voices.ini.unreadable-*)
[ ${#kept[@]} = 1 ] && [ "$(od -An -tx1 "${kept[0]}")" = "$foreign" ] ||
  fail "the foreign file was not kept aside as it was: ${kept[*]}"
[ ! -L "$dir/voices.ini" ] && [ "$(cat "$dir/voices.ini")" = $'[Voices]\nLanguage=69 English\nLocale=en_US\nVoice=\nRate=3\nLanguage=71 German\nLocale=de_DE\nVoice=\nRate=0' ] ||
  fail "voices.ini after OK: $(od -c "$dir/voices.ini" | head)"

keys "$vocab" Escape
wait_gone "$vocab" || fail "Escape did not close the vocabulary window"
end_program "$launcher" "$app_pid"

# --- 3. Ctrl+Space without a service, in a new run: said once -------------------------------
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
keys "$vocab" alt+t
keys "$vocab" ctrl+space
expect_box 'Tolvane cannot speak the words: the speech service (speech-dispatcher) is missing. The Debian package "speech-dispatcher" brings it.'
keys "$vocab" ctrl+space
sleep 1
no_box || fail "a second box: $(box_text "$(wait_box 1)")"
keys "$vocab" Escape
wait_gone "$vocab" || fail "Escape did not close the vocabulary window"
end_program "$launcher" "$app_pid"
[ "$(od -An -tx1 "$dir/words.voc")" = "$vocabulary_bytes" ] || fail "the vocabulary changed"
note "a link and a foreign voices.ini met, the vocabulary untouched, the choices written plain; no speech service said once a run"
