#!/usr/bin/env bash
# The manual page: mandoc finds nothing to warn about, it has the sections a reader looks
# for, it documents every option of the usage text, -? and the long options, and it names the
# version and the word list built in as the default dictionary.
# Arguments: the page in man/, the verbit binary, the version.
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
page=$1 verbit=$2 version=$3
need mandoc mandoc

for file in "$page"; do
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
for long in decode encode file line-length text verbose write help version; do
  grep -qF -- "-${long//-/\\-}" "$page" || fail "$page does not name --$long"
done

grep -qx "\.Os verbit $version" "$page" || fail "$page does not name verbit $version"
[[ $(usage_line "$verbit" 22) == "verbit $version "* ]] || fail "the usage text does not name verbit $version"

# The default is the built-in list, which FILES names as installed.
[[ $(usage_line "$verbit" 21) == "Default dictionary: verbit's own word list (built in)" ]] ||
  fail "usage line 21 is '$(usage_line "$verbit" 21)'"
files=$(sed -n '/^\.Sh FILES/,/^\.Sh /p' "$page")
grep -qx "\.It Pa /usr/share/verbit/words" <<< "$files" || fail "$page does not list /usr/share/verbit/words under FILES"
grep -q "built into" <<< "$files" || fail "$page does not say the list is built in"
echo "man page: mandoc finds no warning; options, version and dictionary documented"
