#!/usr/bin/env bash
# The Debian package in a clean Debian root, as a distribution's user gets it: debootstrap makes
# a minimal root of this machine's release from its own mirror, apt installs the package there
# with the dependencies it declares and nothing else, and the installed program starts inside it
# as an ordinary user: --version with no display, then a whole first start on an X server (the
# five boxes answered, the launcher shown, the Welcome window and the launcher closed with Esc),
# its files in that user's ~/Tolvane and nowhere
# else. Also installed: the menu entry and the MIME type in the root's databases. Needs root and
# the Debian mirror; `make deb-root` runs it, `make test` does not.
set -u
build=$(readlink -f "$1")
name=deb_root
fail() {
  echo "$name: FAIL: $*"
  exit 1
}
note() { echo "$name: $*"; }
[ "$(id -u)" = 0 ] || fail "debootstrap and chroot need root"
for tool in debootstrap chroot Xvfb xdotool setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
debs=("$build"/package/tolvane_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $build/package (make package builds it)"

# shellcheck disable=SC1091
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
  grep -m1 -v security)
[ -n "$suite" ] && [ -n "$mirror" ] || fail "no Debian release or mirror found in apt's sources"

work=$(mktemp -d /tmp/tolvane-debroot.XXXXXX) || fail "no temporary folder"
root=$work/root
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  for mount in "$root/tmp/.X11-unix" "$root/proc" "$root/dev/pts" "$root/dev"; do
    mountpoint -q "$mount" 2>/dev/null && umount -l "$mount"
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

note "debootstrap $suite from $mirror"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  fail "debootstrap failed: $(tail -n 20 "$work/debootstrap.log")"
mount --bind /dev "$root/dev" && mount --bind /dev/pts "$root/dev/pts" &&
  mount -t proc proc "$root/proc" || fail "cannot mount /dev and /proc in the root"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

cp "${debs[0]}" "$root/tmp/" || fail "cannot copy the package into the root"
package=/tmp/$(basename "${debs[0]}")
before=$(in_root dpkg-query -W -f '${Package}\n' | wc -l)
in_root sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  --no-install-recommends $package" >"$work/apt.log" 2>&1 ||
  fail "apt could not install the package: $(tail -n 20 "$work/apt.log")"
after=$(in_root dpkg-query -W -f '${Package}\n' | wc -l)
in_root dpkg-query -W -f '${Status}' tolvane | grep -q 'install ok installed' ||
  fail "tolvane is not installed in the root"
note "installed with $((after - before - 1)) packages it depends on"

# The installed files reach the root's desktop databases (dpkg's triggers of shared-mime-info
# and desktop-file-utils, when those are there), and the entry names the program on PATH.
[ -x "$root/usr/bin/tolvane" ] || fail "no /usr/bin/tolvane in the root"
[ -f "$root/usr/share/applications/io.github.tolvane.Tolvane.desktop" ] &&
  [ -f "$root/usr/share/mime/packages/io.github.tolvane.Tolvane.xml" ] &&
  [ -f "$root/usr/share/doc/tolvane/copyright" ] || fail "the package's desktop files are missing"

# An ordinary user of the root, as a learner is.
in_root useradd --create-home --shell /bin/sh learner || fail "cannot add a user to the root"
as_learner() {
  chroot --userspec=learner:learner "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
    HOME=/home/learner "$@"
}
version=$(as_learner tolvane --version 2>&1) || fail "tolvane --version in the root: $version"
[[ "$version" =~ ^Tolvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "tolvane --version said \"$version\""

# The X server is this machine's; its socket is lent to the root.
mkfifo "$work/displayfd"
setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
  3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 60 number <"$work/displayfd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$number
mkdir -p "$root/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" ||
  fail "cannot lend the X socket to the root"

# Started from the home folder, as the menu starts it.
setpriv --pdeathsig KILL chroot --userspec=learner:learner "$root" /usr/bin/env -i \
  PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/home/learner DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
  sh -c 'cd && exec tolvane' >"$work/program.log" 2>&1 &
app_pid=$!

# Waits up to 30 s for a visible window titled exactly $1; prints its id.
wait_window() {
  local i id
  for ((i = 0; i < 300; i++)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && echo "$id" && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Real key presses into window $1, once the X server says it has the focus.
press() {  # id key
  local i
  for ((i = 0; i < 50; i++)); do
    xdotool windowraise "$1" >/dev/null 2>&1
    xdotool windowfocus --sync "$1" >/dev/null 2>&1
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && break
    sleep 0.1
  done
  xdotool key --clearmodifiers "$2" >/dev/null 2>&1 || fail "xdotool key $2 failed"
}
# The first start's five boxes, one after another, each titled as every box of the program.
for ((box = 1; box <= 5; box++)); do
  id=$(wait_window 'Tolvane!') || fail "box $box of the first start did not show: $(cat "$work/program.log")"
  press "$id" Return
  for ((i = 0; i < 100; i++)); do
    xdotool search --onlyvisible --name '^Tolvane!$' 2>/dev/null | grep -qx "$id" || break
    sleep 0.1
  done
done
launcher=$(wait_window 'Tolvane') || fail "no launcher after the first start: $(cat "$work/program.log")"
# Then the Welcome window, which Esc closes with nothing changed.
welcome=$(wait_window 'Welcome') || fail "no Welcome window after the first start's boxes"
press "$welcome" Escape
for ((i = 0; i < 100; i++)); do
  xdotool search --onlyvisible --name '^Welcome$' 2>/dev/null | grep -qx "$welcome" || break
  sleep 0.1
done
sleep 1
press "$launcher" Escape
for ((i = 0; i < 300; i++)); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "Esc in the launcher did not end the program"
wait "$app_pid"
status=$?
[ "$status" = 0 ] || fail "the program ended with $status: $(cat "$work/program.log")"

home=$root/home/learner
for file in voc.ini langset.cfg dovaziva.dat; do
  [ -f "$home/Tolvane/$file" ] || fail "$file is not in ~/Tolvane: $(ls -A "$home/Tolvane" 2>&1)"
done
outside=$(cd "$home" && find . -mindepth 1 ! -path ./Tolvane ! -path './Tolvane/*' \
  ! -name '.bash*' ! -name .profile)
[ -z "$outside" ] || fail "written outside ~/Tolvane: $outside"
note "$(basename "${debs[0]}") installed in a clean $suite root and started there: five boxes, the launcher, the Welcome window, Esc; the files in ~/Tolvane"
