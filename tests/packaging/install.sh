#!/usr/bin/env bash
# cmake --install into a temporary prefix, and through DESTDIR as a packager does, puts the
# program, the manual page, the completion and the word list where the system looks for them
# (bash-completion loads the completion from there); the installed program then carries a file
# through a round trip.
# Arguments: cmake, the build folder, the version.
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
cmake=$1 build=$2 version=$3
prefix=$scratch/prefix

"$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$scratch/install.log")"
for file in bin/verbit share/man/man1/verbit.1 share/bash-completion/completions/verbit \
    share/verbit/words share/verbit/words.copyright \
    share/doc/verbit/README.md share/doc/verbit/CHANGELOG.md share/doc/verbit/LICENSE; do
  [[ -f $prefix/$file ]] || fail "cmake --install did not install $file"
done
[[ -x $prefix/bin/verbit ]] || fail "bin/verbit is not executable"
source_dir=$(dirname "$0")/../..
cmp -s "$source_dir/data/words" "$prefix/share/verbit/words" || fail "the installed word list differs from data/words"
cmp -s "$source_dir/data/words.copyright" "$prefix/share/verbit/words.copyright" ||
  fail "the installed word list's notice differs from data/words.copyright"

DESTDIR=$scratch/stage "$cmake" --install "$build" --prefix /usr > "$scratch/stage.log" 2>&1 ||
  fail "DESTDIR install failed: $(cat "$scratch/stage.log")"
cmp -s "$prefix/bin/verbit" "$scratch/stage/usr/bin/verbit" || fail "DESTDIR install missed usr/bin/verbit"
[[ -f $scratch/stage/usr/share/man/man1/verbit.1 ]] || fail "DESTDIR install missed the manual page"
[[ -f $scratch/stage/usr/share/verbit/words ]] || fail "DESTDIR install missed usr/share/verbit/words"

# bash-completion finds the installed completion on demand, as it does under /usr/local/share.
loader=/usr/share/bash-completion/bash_completion
[[ -f $loader ]] || fail "$loader is missing: install the Debian package bash-completion"
loaded=$(XDG_DATA_DIRS=$prefix/share bash -c "source $loader; __load_completion verbit && complete -p verbit" 2>&1)
[[ $loaded == *"-F _verbit verbit" ]] || fail "bash-completion does not load the installed completion: $loaded"

verbit=$prefix/bin/verbit
[[ $(usage_line "$verbit" 21) == "Default dictionary: verbit's own word list (built in)" ]] ||
  fail "installed usage line 21 is '$(usage_line "$verbit" 21)'"
[[ $(usage_line "$verbit" 22) == "verbit $version "* ]] ||
  fail "installed usage line 22 is '$(usage_line "$verbit" 22)'"

# A word list made from the installed README (-T, -W), then the installed binary encodes a copy of itself
# through a pipe and decodes the cover text from a file.
cd "$scratch" || fail "cannot enter $scratch"
"$verbit" -T "$prefix/share/doc/verbit/README.md" -W words 2> w.err || fail "-W failed: $(cat w.err)"
[[ $(wc -l < words) -ge 100 ]] || fail "the word list from README.md has only $(wc -l < words) words"
cp "$verbit" data
"$verbit" -E -F words < data > cover.txt 2> e.err || fail "encoding failed: $(cat e.err)"
[[ ! -s e.err ]] || fail "encoding printed: $(cat e.err)"
[[ $(head -c 1 cover.txt) == [A-Z] && $(tail -c 2 cover.txt) == "." ]] ||
  fail "the cover text does not look like prose: $(head -c 200 cover.txt)"
"$verbit" -D -F words cover.txt copy 2> d.err || fail "decoding failed: $(cat d.err)"
cmp data copy || fail "the round trip through the installed verbit changed the data"
readme=$prefix/share/doc/verbit/README.md
"$verbit" -E -T "$readme" data - | "$verbit" -D -T "$readme" > copy2 || fail "the -T round trip failed"
cmp data copy2 || fail "the -T round trip changed the data"
shipped=$prefix/share/verbit/words
"$verbit" -E -F "$shipped" data - | "$verbit" -D -F "$shipped" > copy3 || fail "the round trip with the installed list failed"
cmp data copy3 || fail "the round trip with the installed list changed the data"
echo "install: files in place under the prefix and DESTDIR; installed verbit round trip of $(wc -c < copy) bytes"
