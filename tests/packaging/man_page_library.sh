#!/usr/bin/env bash
# verbit(3), the library's manual page: mandoc finds nothing to warn about; it has the sections
# a reader of a library page looks for; it shows and describes every function that verbit.h
# declares, every status, option field and load flag; it names the version; verbit(1) points to
# it. The programs of its EXAMPLES build against the library of this build and do what the page
# says: the first a round trip, the second a decoding filter that takes the program's text.
# Arguments: the page, verbit(1), the header, the shared library, the verbit binary, the word
# list, the version.
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
page=$1 page1=$2 header=$3 library=$4 verbit=$5 words=$6 version=$7
need mandoc mandoc
need cc gcc

report=$(mandoc -Tlint -W warning "$page" 2>&1)
status=$?
[[ -z $report && $status -eq 0 ]] || fail "mandoc -Tlint -W warning $page (status $status):
$report"
for section in NAME LIBRARY SYNOPSIS DESCRIPTION 'RETURN VALUES' EXAMPLES 'SEE ALSO'; do
  grep -qx "\.Sh $section" "$page" || fail "$page has no section $section"
done
grep -qx "\.Ss Threads" "$page" || fail "$page does not give the threading rules"
grep -qx "\.Os verbit $version" "$page" || fail "$page does not name verbit $version"
grep -qx "\.Xr verbit 3" "$page1" || fail "$page1 does not point to verbit(3) under SEE ALSO"

synopsis=$(sed -n '/^\.Sh SYNOPSIS/,/^\.Sh DESCRIPTION/p' "$page")
description=$(sed -n '/^\.Sh DESCRIPTION/,/^\.Sh EXAMPLES/p' "$page")
functions=$(sed -n 's/^VERBIT_API .*[ *]\(verbit_[a-z0-9_]*\)(.*/\1/p' "$header")
[[ $(wc -l <<< "$functions") -ge 30 ]] || fail "cannot read the functions of $header"
for function in $functions; do
  grep -qE "^\.(Fn|Fo) $function( |$)" <<< "$synopsis" || fail "the SYNOPSIS of $page lacks $function"
  grep -qE "^\.Fn $function( |$)" <<< "$description" || fail "$page does not describe $function"
done
grep -q "^\.Dv VERBIT_OK ,$" <<< "$description" || fail "$page does not name VERBIT_OK"
# shellcheck disable=SC2013 # the names are words
for status_name in $(sed -n 's/^ *\(VERBIT_ERROR_[A-Z_]*\) = [0-9]*.*/\1/p' "$header"); do
  grep -q "^\.It Dv $status_name$" <<< "$description" || fail "$page does not explain $status_name"
done
fields=$(sed -n '/^typedef struct verbit_options {/,/^} verbit_options;/p' "$header" |
  sed -n 's/^  [a-z_0-9]* \**\([a-z_]*\);.*/\1/p; s/^  verbit_message_fn \([a-z_]*\);.*/\1/p')
[[ $(wc -l <<< "$fields") -ge 8 ]] || fail "cannot read the fields of verbit_options: $fields"
for field in $fields; do
  grep -q "^\.It Fa $field$" <<< "$description" || fail "$page does not explain the option $field"
done
# shellcheck disable=SC2013
for flag in $(sed -n 's/^#define \(VERBIT_[A-Z_]*\) [0-9]*u.*/\1/p' "$header"); do
  grep -q "^\.It Dv $flag$" <<< "$description" || fail "$page does not explain the flag $flag"
done

# The examples, as a reader copies them out of the formatted page.
cd "$scratch" || fail "cannot enter $scratch"
sed -n '/^\.Sh EXAMPLES/,/^\.Sh /p' "$page" | awk '
  /^\.Bd -literal/ { n++; file = "example" n ".c"; inside = 1; next }
  /^\.Ed/ { inside = 0 }
  inside { gsub(/\\e/, "\\"); gsub(/\\&/, ""); print > file }'
[[ -f example1.c && -f example2.c ]] || fail "$page has not two example programs"
include=$(dirname "$header")
for example in example1 example2; do
  cc -std=c99 -Wall -Wextra -Werror -I"$include" "$example.c" "$library" -o "$example" 2> cc.err ||
    fail "the $example of $page does not build: $(cat cc.err)"
done
LD_LIBRARY_PATH=$(dirname "$library")
export LD_LIBRARY_PATH
./example1 > out1 2> err || fail "the round trip of $page failed: $(cat err)"
[[ $(tail -1 out1) == same && $(head -c 1 out1) == [A-Z] ]] || fail "the round trip of $page printed $(cat out1)"
./example1 | cmp -s - out1 || fail "the round trip of $page gives another text at its fixed clock second"
head -c 100000 "$verbit" > data
"$verbit" -E -F "$words" < data | ./example2 "$words" > copy 2> err || fail "the decoding filter of $page failed: $(cat err)"
cmp -s copy data || fail "the decoding filter of $page does not give the data back"
printf 'Aardvark zzxq.\n' | ./example2 "$words" > /dev/null 2> err
[[ $? -eq 2 && -s err ]] || fail "the decoding filter of $page does not fail on an unknown word"
printf 'Aardvark zzxq.\n' | "$verbit" -D -F "$words" 2>&1 >/dev/null | cmp -s - err ||
  fail "the decoding filter's message differs from the program's: $(cat err)"
echo "man page verbit(3): mandoc finds no warning; every function, status, option and flag documented; examples run"
