#!/usr/bin/env bash
# The bash completion: sourced into bash, it registers itself for verbit, offers the options
# for "-" (the long ones for "--"), and file names where verbit expects a file: the input and output names and the
# values of -F, -T and -W, but nothing for -L's number or after two file names. Installed beside
# verbit's own word list, it offers that list for -F.
# Argument: the completion script.
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
script=$1
cd "$scratch" || fail "cannot enter $scratch"
mkdir covers
touch cover.txt 'cover two.txt' data.bin

# shellcheck source=/dev/null
source "$script" || fail "cannot source $script"
[[ $(complete -p verbit 2>&1) == *"-F _verbit"* ]] || fail "no completion registered for verbit"

# offers "WORDS BEFORE THE CURSOR" CURRENT-WORD EXPECTED...: the completion offers exactly EXPECTED.
offers() {
  local before=$1 current=$2
  shift 2
  read -r -a COMP_WORDS <<< "verbit $before"
  COMP_WORDS+=("$current")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _verbit verbit "$current" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got expected
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
  expected=$(printf '%s\n' "$@" | sort)
  [[ $got == "$expected" ]] || fail "verbit $before '$current': offered
$got
instead of
$expected"
}

offers "" - -C -D -E -F -J -L -T -U -V -W -h
offers "-E in" -V -V
offers "" cov cover.txt 'cover two.txt' covers
offers "-E" d data.bin
offers "-E -F" c cover.txt 'cover two.txt' covers
offers "-E -f" d data.bin
offers "-T" "" cover.txt 'cover two.txt' covers data.bin
offers "-Ffile" d data.bin
offers "-W" cover cover.txt 'cover two.txt' covers
offers "-L" "" ""
offers "-E -F -E" d data.bin
offers "-DF" c cover.txt 'cover two.txt' covers
offers "-EL" "" ""
offers "-EL40" d data.bin
offers "--line-length" "" ""
offers "--threads" "" ""
offers "-DJ" "" ""
offers "-DJ4" d data.bin
offers "--file" d data.bin
offers "--file=x" d data.bin
offers "-File" d data.bin
offers "" --v --verbose --version
offers "" --de --decode
offers "-E --" -V ""
offers "-D in out" d ""
offers "-D --parts a b c" d data.bin
offers "-D --parts a --output" d data.bin
offers "" --ch --checked --checks=
offers "-D in out" - -C -D -E -F -J -L -T -U -V -W -h

# Installed under a prefix that holds the word list, -F offers the list as well.
mkdir -p prefix/share/bash-completion/completions prefix/share/verbit
cp "$script" prefix/share/bash-completion/completions/verbit
touch prefix/share/verbit/words
# shellcheck source=/dev/null
source prefix/share/bash-completion/completions/verbit || fail "cannot source the installed copy"
list=$scratch/prefix/share/verbit/words
offers "-E -F" "" cover.txt 'cover two.txt' covers data.bin prefix "$list"
offers "-E -F" "$scratch/prefix/share/verbit/w" "$list"
offers "-E -T" "" cover.txt 'cover two.txt' covers data.bin prefix
echo "completion: options, file names, option values and the shipped word list completed"
