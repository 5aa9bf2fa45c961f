#!/usr/bin/env bash
# The manual page: mandoc finds nothing to warn about, it has the sections a reader looks
# for, it documents every option of the usage text and -?, and it names the version and the
# built-in default dictionary of this build.
# Arguments: the page in man/, the copy the build installs, the verbit binary, the version,
# the built-in default dictionary.
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
page=$1 built_page=$2 verbit=$3 version=$4 dictionary=$5
need mandoc mandoc

for file in "$page" "$built_page"; do
  [[ -f $file ]] || fail "$file does not exist"
  report=$(mandoc -Tlint -W warning "$file" 2>&1)
  status=$?
  [[ -z $report && $status -eq 0 ]] || fail "mandoc -Tlint -W warning $file (status $status):
$report"
done

for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'COVER TEXT FORMAT' FILES 'EXIT STATUS' \
    EXAMPLES CAVEATS; do
  grep -qx "\.Sh $section" "$page" || fail "$page has no section $section"
done

# Every option line of the usage text, "-X" or "-X name", has its entry in OPTIONS.
options=$("$verbit" -U 2>&1 >/dev/null | sed -n 's/^ \{13\}\(-[A-Z]\)\( [a-z]*\)\{0,1\} .*/\1\2/p')
[[ $(wc -l <<< "$options") -ge 8 ]] || fail "cannot read the options from the usage text:
$options"
while read -r flag value; do
  entry=".It Fl ${flag#-}${value:+ Ar }"
  grep -q "^${entry//./\\.}" "$page" || fail "$page has no entry for $flag $value"
done <<< "$options"
grep -qF '.It Fl \&?' "$page" || fail "$page does not document -?"

grep -qx "\.Os verbit $version" "$page" || fail "$page does not name verbit $version"
[[ $(usage_line "$verbit" 15) == "verbit $version "* ]] || fail "the usage text does not name verbit $version"

# The installed copy names this build's default dictionary under FILES, as -U does.
[[ $(usage_line "$verbit" 14) == "Default dictionary: $dictionary (Dictionary mode)" ]] ||
  fail "usage line 14 is '$(usage_line "$verbit" 14)'"
files=$(sed -n '/^\.Sh FILES/,/^\.Sh /p' "$built_page")
grep -qx "\.It Pa $dictionary" <<< "$files" || fail "$built_page does not list $dictionary under FILES"
echo "man page: mandoc finds no warning; options, version and dictionary documented"
