#!/usr/bin/env bash
# Builds the Debian package as `make package` does, into <build>/package, for the tests that
# check it (lintian, a first start of an unpacked copy); then checks what its control says.
set -u
build=$(readlink -f "$1")
name=deb_build
fail() {
  echo "$name: FAIL: $*"
  exit 1
}
rm -f "$build"/package/tolvane_*.deb
(cd "$build" && cpack -G DEB) >"$build/package-build.log" 2>&1 ||
  fail "cpack failed: $(tail -n 30 "$build/package-build.log")"
debs=("$build"/package/tolvane_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack left no single tolvane_*.deb in $build/package"
deb=${debs[0]}

# Its dependencies are those dpkg-shlibdeps found for the program: the Qt libraries it links,
# with versions, and the X11 platform plugin that Qt loads at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libc6 qt6-qpa-plugins; do
  [[ ",$depends," =~ [,\ ]$library[\ ,\(] ]] || fail "Depends lacks $library: $depends"
done
[[ "$depends" =~ libqt6core6\ \(\>= ]] || fail "the Qt dependency has no version (no dpkg-shlibdeps?): $depends"
# The speech service is recommended, not required: without it the words are not spoken.
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in qt6-speech-speechd-plugin speech-dispatcher espeak-ng; do
  [[ ",$recommends," =~ [,\ ]$package[\ ,\(] ]] || fail "Recommends lacks $package: $recommends"
  [[ ",$depends," =~ [,\ ]$package[\ ,\(] ]] && fail "Depends names $package: $depends"
done
version=$("$build/tolvane" --version)
[ "$(dpkg-deb -f "$deb" Version)" = "${version#Tolvane }" ] ||
  fail "the package's version $(dpkg-deb -f "$deb" Version) is not the program's ($version)"
dpkg-deb -c "$deb" | grep -q ' \./usr/bin/tolvane$' || fail "the package holds no /usr/bin/tolvane"
echo "$name: built $(basename "$deb") ($(stat -c %s "$deb") bytes), Depends: $depends"
