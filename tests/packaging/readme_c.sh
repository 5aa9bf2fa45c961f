#!/usr/bin/env bash
# The README's C example runs as printed: its C program and its build line, taken from the
# "### C and C++" section of README.md, build against the library as `cmake --install` puts it
# under a prefix, and the installed command line decodes the program's text back to its message.
# Arguments: cmake, the build folder, the library folder under the prefix, the README.
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
cmake=$1 build=$2 libdir=$3 readme=$4
prefix=$scratch/prefix
need pkg-config pkgconf
need cc gcc

section=$(sed -n '/^### C and C++$/,/^##/p' "$readme")
# shellcheck disable=SC2016 # the backticks are the README's own
program=$(sed -n '/^```c$/,/^```$/p' <<< "$section" | sed '1d;$d')
# shellcheck disable=SC2016
build_line=$(sed -n '/^```sh$/,/^```$/p' <<< "$section" | grep -m1 '^\$ .*hello\.c' | sed 's/^\$ //')
[[ $program == *"int main"* ]] || fail "no C program in the C and C++ section of $readme"
[[ -n $build_line ]] || fail "no build line for hello.c in the C and C++ section of $readme"
body=$(sed -n '/^int main/,/^}$/p' <<< "$program" | sed '1d;$d')
[[ $(wc -l <<< "$body") -eq 5 ]] || fail "the README's main has $(wc -l <<< "$body") lines, not five"

"$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$scratch/install.log")"
cd "$scratch" || fail "cannot enter $scratch"
printf '%s\n' "$program" > hello.c
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig LD_LIBRARY_PATH=$prefix/$libdir PATH=$prefix/bin:$PATH
output=$(bash -e -o pipefail -c "$build_line" 2> err) || fail "'$build_line' failed: $(cat err)"
[[ $output == "Hello, world!" && ! -s err ]] || fail "'$build_line' printed '$output' and '$(cat err)'"
./hello > text || fail "./hello failed"
[[ $(head -c 1 text) == [A-Z] && $(tail -c 2 text) == "." ]] || fail "./hello printed no cover text: $(cat text)"
echo "readme C: the example builds with pkg-config against the install and decodes with verbit -D"
