# shellcheck shell=bash
# Helpers shared by the packaging test scripts.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# need TOOL PACKAGE: the test cannot run without TOOL; say which Debian package brings it.
need() {
  command -v "$1" > /dev/null || fail "$1 is missing: install the Debian package $2"
}

# scratch: a temporary folder of the test's own, removed when the script ends however it ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/verbit-packaging.XXXXXX") || fail "mktemp failed"
trap 'rm -rf "$scratch"' EXIT

# usage_line BINARY N: line N of the usage text that BINARY prints with -U.
usage_line() {
  "$1" -U 2>&1 >/dev/null | sed -n "$2p"
}
