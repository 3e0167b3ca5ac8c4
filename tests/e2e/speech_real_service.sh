#!/usr/bin/env bash
# A word spoken through the real pieces a learner has: a PulseAudio server of this test's own
# with a null sink whose monitor is recorded (parec), speech-dispatcher with its espeak-ng
# module started by the test, and the built program speaking "Haus" (a German word, the
# language guessed from its name "German") on Ctrl+Space. The recording must not be silence
# and each utterance must last as long as a word. The delay from the key to the first sound
# sample is measured for the first use (which makes the speech engine) and the next.
# Every daemon lives in this test's own folder (runtime dir, sockets, home), so that other
# runs of the suite on the machine never meet it, and dies with the test.
set -u
source "$(dirname "$0")/lib.sh" speech_real_service "$1"

for tool in pulseaudio pactl parec speech-dispatcher sox setsid; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] ||
  fail "speech-dispatcher's espeak-ng module is missing (scripts/install-deps installs speech-dispatcher-espeak-ng)"

audio=$e2e_root/audio
mkdir -p "$audio/home" "$audio/speechd/modules" "$audio/log"
chmod 700 "$audio"
# Each daemon leads a process group of its own (setsid), which the end of the test kills whole:
# speech-dispatcher's module processes and PulseAudio's helpers with it.
speech_groups=()
speech_cleanup() {
  local group
  for group in "${speech_groups[@]}"; do
    kill -KILL -- "-$group" 2>/dev/null
  done
  # Reaped here, so that the shell does not report each as killed.
  for group in "${speech_groups[@]}"; do
    wait "$group" 2>/dev/null
  done
}
trap 'speech_cleanup; e2e_cleanup' EXIT
# Each started daemon must lead its group, or the end of the test could not reach its children.
own_group() {  # pid what
  [ "$(ps -o pgid= -p "$1" | tr -d ' ')" = "$1" ] || fail "$2 is not in a process group of its own"
}

# --- PulseAudio, a null sink ------------------------------------------------------------
pulse_socket=$audio/pulse.sock
cat >"$audio/pulse.pa" <<EOF
load-module module-native-protocol-unix socket=$pulse_socket auth-anonymous=1
load-module module-null-sink sink_name=tolvane_test rate=22050 channels=1
set-default-sink tolvane_test
EOF
# A home of its own, so that no cookie or state of the machine's user is read or written.
HOME=$audio/home setpriv --pdeathsig KILL setsid pulseaudio -n -F "$audio/pulse.pa" \
  --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
  --log-target=file:"$audio/log/pulse.log" >"$audio/log/pulse.out" 2>&1 &
speech_groups+=("$!")
pulse_pid=$!
export PULSE_SERVER=unix:$pulse_socket
wait_until 100 eval 'HOME=$audio/home pactl info >/dev/null 2>&1' ||
  fail "PulseAudio did not start: $(tail -q -n 20 "$audio/log/pulse.out" "$audio/log/pulse.log" 2>/dev/null)"
kill -0 "$pulse_pid" 2>/dev/null ||
  fail "PulseAudio ended: $(tail -q -n 20 "$audio/log/pulse.out" "$audio/log/pulse.log" 2>/dev/null)"
own_group "$pulse_pid" PulseAudio

# --- speech-dispatcher with espeak-ng, on a socket of its own -----------------------------
speechd_socket=$audio/speechd.sock
cat >"$audio/speechd/speechd.conf" <<EOF
LogLevel 5
LogDir "$audio/log"
AudioOutputMethod "pulse"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
EOF
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$audio/speechd/modules/" 2>/dev/null ||
  : >"$audio/speechd/modules/espeak-ng.conf"
HOME=$audio/home setpriv --pdeathsig KILL setsid speech-dispatcher -s -t 0 -c unix_socket \
  -S "$speechd_socket" -C "$audio/speechd" -P "$audio/speechd.pid" -L "$audio/log" \
  >"$audio/log/speechd.out" 2>&1 &
speech_groups+=("$!")
speechd_pid=$!
wait_until 100 test -S "$speechd_socket" ||
  fail "speech-dispatcher did not start: $(tail -n 20 "$audio/log/speechd.out" 2>&1)"
own_group "$speechd_pid" speech-dispatcher
export SPEECHD_ADDRESS=unix_socket:$speechd_socket

# --- The recording ------------------------------------------------------------------------
# parec's samples go to a file; beside it, the wall-clock time at which each utterance's first
# loud sample arrived and the length of the utterance (a quiet gap of 0.3 s ends one).
rate=22050
cat >"$audio/listen.py" <<'PY'
import os, struct, sys, time
rate, out, onsets = int(sys.argv[1]), open(sys.argv[2], "wb"), open(sys.argv[3], "w")
loud, start, last, seen, odd = 600, None, None, 0, b""
while True:
    chunk = os.read(0, 4096)
    if not chunk:
        break
    now = time.time()
    out.write(chunk)
    out.flush()
    chunk, odd = odd + chunk, b""
    if len(chunk) % 2:
        chunk, odd = chunk[:-1], chunk[-1:]
    samples = struct.unpack("<%dh" % (len(chunk) // 2), chunk)
    for i, s in enumerate(samples):
        at = (seen + i) / rate
        if abs(s) >= loud:
            if start is None:
                # The chunk arrived now: its sample i was played (len - i) samples earlier.
                start = (now - (len(samples) - i) / rate, at)
            last = at
        elif start is not None and at - last > 0.3:
            onsets.write("%.4f %.4f %.4f\n" % (start[0], start[1], last - start[1]))
            onsets.flush()
            start = None
    seen += len(samples)
PY
setpriv --pdeathsig KILL setsid bash -c 'parec --server="$1" -d tolvane_test.monitor --raw \
  --format=s16le --rate="$2" --channels=1 --latency-msec=10 | /usr/bin/python3 -u "$3" "$2" "$4" "$5"' \
  recorder "$PULSE_SERVER" "$rate" "$audio/listen.py" "$audio/recording.raw" "$audio/onsets" \
  >"$audio/log/parec.log" 2>&1 &
speech_groups+=("$!")
recorder_pid=$!
wait_until 100 eval 'HOME=$audio/home pactl list short source-outputs 2>/dev/null | grep -q .' ||
  fail "parec did not start recording: $(cat "$audio/log/parec.log")"
own_group "$recorder_pid" "the recorder"

# --- The program --------------------------------------------------------------------------
learner_folder
quiet_start_files "$dir"
# German first on "My Vocabulary": Haus in the first list, house its equivalent.
voc_ini "$dir/voc.ini" words.voc German English 1
{
  printf 'Vocabulary v0.1'
  printf '\001\002house\0071\005E\010\000\0042\000'
  printf '\001\002Haus\0072\005G\010\000\0041\000'
} >"$dir/words.voc"

# Under AddressSanitizer, its strstr check makes libspeechd's reading of the voice list (some
# 13,000 voices, searched line by line) take minutes: that check alone is left out here.
$e2e_sanitized && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_strstr=0"
start_program "$dir"
launcher=$(wait_launcher) || fail "no launcher"
keys "$launcher" F5
vocab=$(wait_window 'Dynamic Vocabulary') || fail "F5 opened no vocabulary window"
wait_until 100 eval 'window_lists "Dynamic Vocabulary" "$app_pid" | grep -qx "Haus"' ||
  fail "the first list does not hold Haus: $(window_lists 'Dynamic Vocabulary' "$app_pid")"
press_button 'Dynamic Vocabulary' Haus "$app_pid"

utterances() { wc -l <"$audio/onsets" 2>/dev/null || echo 0; }
# Ctrl+Space, and the delay until the recording holds the next utterance's first loud sample.
speak_and_time() {  # what [making]
  local before pressed
  before=$(utterances)
  focus "$vocab"
  pressed=$(date +%s.%N)
  xdotool key --clearmodifiers ctrl+space >/dev/null 2>&1 || fail "xdotool key ctrl+space failed"
  # Measured, not judged: how long the window takes to answer a screen reader meanwhile.
  if [ "${2:-}" = making ]; then
    window_labels "Dynamic Vocabulary" "$app_pid" | grep -q . || fail "the window did not answer"
    note "$1: the window answered the screen reader $(/usr/bin/python3 -c "import time; print(round((time.time() - $pressed) * 1000))") ms after Ctrl+Space"
  fi
  wait_until 100 eval '[ "$(utterances)" -gt '"$before"' ]' ||
    fail "$1: nothing was heard within 10 s of Ctrl+Space$(no_box || echo "; a box says: $(box_text "$(wait_box 1)")"); the program wrote: $(tail -c 1500 "$app_log")"
  read -r heard offset length < <(tail -n 1 "$audio/onsets")
  delay_ms=$(/usr/bin/python3 -c "print(round(($heard - $pressed) * 1000))")
  note "$1: the first sound $delay_ms ms after Ctrl+Space, the word lasting $length s"
  # A word: longer than a click, shorter than a sentence.
  /usr/bin/python3 -c "import sys; sys.exit(0 if 0.15 <= $length <= 2.5 else 1)" ||
    fail "$1: the sound lasted $length s, not as long as a word"
  # sox on that stretch of the recording: no silence.
  rms=$(sox -t raw -r "$rate" -e signed -b 16 -c 1 "$audio/recording.raw" -n \
    trim "$offset" "$length" stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
  [ -n "$rms" ] || fail "$1: sox could not read the recording"
  /usr/bin/python3 -c "import sys; sys.exit(0 if $rms > 0.01 else 1)" ||
    fail "$1: the recording is silence (RMS $rms)"
  note "$1: sox: RMS amplitude $rms over the word"
}
speak_and_time "first use (the speech engine is made)" making
first_delay=$delay_ms
speak_and_time "second use"
[ "$delay_ms" -lt 300 ] || note "the second use took $delay_ms ms, beyond the 300 ms aimed at"
no_box || fail "a box is open: $(box_text "$(wait_box 1)")"

# What the program asked of the service (its log at level 5 holds every command): the word,
# in German, the language the name "German" says, in espeak-ng's German voice.
sdlog=$audio/log/speech-dispatcher.log
for command in 'SET SELF LANGUAGE de' 'SET SELF SYNTHESIS_VOICE German' 'Haus'; do
  grep -q -F "DATA:|$command" "$sdlog" ||
    fail "the program did not send \"$command\" to speech-dispatcher: $(grep -F 'DATA:|SET SELF' "$sdlog" | tail -n 5)"
done

keys "$vocab" Escape
wait_gone "$vocab" || fail "Escape did not close the vocabulary window"
end_program "$launcher" "$app_pid"
[ ! -e "$dir/voices.ini" ] || fail "voices.ini was written though no voice was chosen"
note "Haus spoken in German through speech-dispatcher and espeak-ng: first use $first_delay ms, then $delay_ms ms from Ctrl+Space to the first sound"
