#!/usr/bin/env bash
# lintian on the built package: no error (warnings are printed for whoever reads the log).
set -u
build=$(readlink -f "$1")
name=deb_lintian
fail() {
  echo "$name: FAIL: $*"
  exit 1
}
if ! command -v lintian >/dev/null; then
  echo "$name: SKIPPED: lintian is not installed (scripts/install-deps installs it)"
  exit 77
fi
debs=("$build"/package/tolvane_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $build/package (the test packaging_deb_build makes it)"
report=$(lintian --allow-root --tag-display-limit 0 "${debs[0]}" 2>&1)
status=$?
echo "$report"
errors=$(grep -E '^E: ' <<<"$report")
[ -z "$errors" ] || fail "lintian found errors:
$errors"
# lintian's own failure (not a tag) is a failure too.
[ $status = 0 ] || [ -n "$(grep -E '^[WIPX]: ' <<<"$report")" ] || fail "lintian ended with $status"
echo "$name: lintian reports no error for $(basename "${debs[0]}")"
