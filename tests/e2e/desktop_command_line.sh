#!/usr/bin/env bash
# The command line without a display: --help and --version print and end with 0, an unknown
# option or a stray argument prints the usage on the standard error and ends with 2; none of
# them opens a window, touches the folder or needs an X server (DISPLAY names none that
# exists). The toolkit's own options (-platform, -session) are left to it.
set -u
program=$(readlink -f "$1")
name=desktop_command_line
fail() {
  echo "$name: FAIL: $*"
  exit 1
}
root=$(mktemp -d /tmp/tolvane-cmdline.XXXXXX) || fail "no temporary folder"
trap 'rm -rf "$root"' EXIT
mkdir "$root/folder"
cp "$program" "$root/folder/tolvane" || fail "cannot copy the program"

# Runs the copy in its folder; sets $out, $err, $code. The display named does not exist, so
# a program that reached for it would fail.
run() {  # arguments...
  (cd "$root/folder" && env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM= timeout 60 \
    ./tolvane "$@" >"$root/out" 2>"$root/err")
  code=$?
  out=$(cat "$root/out")
  err=$(cat "$root/err")
}

run --version
[ "$code" = 0 ] && [[ "$out" =~ ^Tolvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] && [ -z "$err" ] ||
  fail "--version ended with $code, printed \"$out\" and \"$err\""
version=$out

# Every way of asking, with no display at all as well.
while IFS='|' read -r expect_code stream args; do
  # shellcheck disable=SC2086
  run $args
  [ "$code" = "$expect_code" ] || fail "tolvane $args ended with $code, not $expect_code: $err"
  case $stream in
    help)
      [ -z "$err" ] && grep -q '^Usage: tolvane \[options\]' <<<"$out" &&
        grep -q -- '--restore FILE --from BACKUP' <<<"$out" ||
        fail "tolvane $args printed \"$out\" and \"$err\"" ;;
    version) [ "$out" = "$version" ] || fail "tolvane $args printed \"$out\"" ;;
    usage)
      [ -z "$out" ] && grep -q '^Usage: tolvane \[options\]' <<<"$err" ||
        fail "tolvane $args printed \"$out\" on stdout and \"$err\" on stderr" ;;
  esac
done <<'CASES'
0|help|--help
0|help|-h
0|version|-v
2|usage|--bogus
2|usage|-x
2|usage|stray-argument
2|usage|--version=3
2|usage|--restore
CASES
run --bogus
grep -q "Unknown option 'bogus'" <<<"$err" || fail "the unknown option was not named: $err"

# The same with no DISPLAY at all.
(cd "$root/folder" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= ./tolvane --help >/dev/null 2>&1)
[ $? = 0 ] || fail "--help without DISPLAY failed"

# A name outside the code page in an unknown option is printed, not mangled into a crash.
run --välue-😀
[ "$code" = 2 ] && grep -q 'välue-😀' <<<"$err" || fail "the option --välue-😀 ended with $code: $err"

# Nothing was written into the folder: no lock, no settings.
[ "$(ls -A "$root/folder")" = tolvane ] || fail "the folder holds $(ls -A "$root/folder")"

# The toolkit's own options reach it: with -platform offscreen the program starts and its
# first box waits (nothing answers it offscreen), so it is still running after a while.
(cd "$root/folder" && env -u DISPLAY QT_QPA_PLATFORM= timeout 5 ./tolvane -platform offscreen \
  >"$root/out" 2>"$root/err")
code=$?
[ "$code" = 124 ] || fail "tolvane -platform offscreen ended with $code: $(cat "$root/err")"
echo "$name: --help, --version, unknown options and stray arguments answered as a command line should, without a display"
