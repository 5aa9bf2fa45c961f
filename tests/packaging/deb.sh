#!/usr/bin/env bash
# The Debian package: a separate Release build with Debian's word list as the default
# dictionary, packaged by cpack -G DEB. The package holds the program, the manual page and the
# completion under /usr; Depends comes from dpkg-shlibdeps, Recommends names wamerican; the
# packaged program names /usr/share/dict/words and uses it when no dictionary is given.
# Arguments: the source folder, cmake, cpack, the CMake generator, the C++ compiler, the version.
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
source_dir=$1 cmake=$2 cpack=$3 generator=$4 compiler=$5 version=$6
debian_words=/usr/share/dict/words
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
[[ -f $debian_words ]] || fail "$debian_words is missing: install the Debian package wamerican"
build=$scratch/build

"$cmake" -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=Release -DVERBIT_TESTS=OFF -DVERBIT_SANITIZE=OFF -DVERBIT_FUZZ=OFF \
  -DVERBIT_DEFAULT_DICTIONARY=$debian_words > "$scratch/configure.log" 2>&1 ||
  fail "configure failed: $(tail -20 "$scratch/configure.log")"
"$cmake" --build "$build" --parallel > "$scratch/build.log" 2>&1 ||
  fail "build failed: $(tail -40 "$scratch/build.log")"
(cd "$build" && "$cpack" -G DEB) > "$scratch/cpack.log" 2>&1 ||
  fail "cpack -G DEB failed: $(cat "$scratch/cpack.log")"

deb=$build/verbit_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "cpack made no $deb: $(ls "$build")"

contents=$(dpkg-deb --contents "$deb") || fail "dpkg-deb --contents $deb failed"
for file in ./usr/bin/verbit ./usr/share/man/man1/verbit.1 ./usr/share/bash-completion/completions/verbit; do
  grep -q " $file\$" <<< "$contents" || fail "the package lacks $file:
$contents"
done
grep -q '^-rwxr-xr-x root/root .* ./usr/bin/verbit$' <<< "$contents" ||
  fail "usr/bin/verbit is not an executable owned by root: $contents"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == verbit ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Recommends) == wamerican ]] || fail "Recommends is '$(field Recommends)'"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "Maintainer or Description is empty"
depends=$(field Depends)
# The C++ runtime is linked into verbit, so the C library is what it needs; whatever else the
# binary links must be named too.
[[ $depends == *"libc6 (>= "* ]] || fail "Depends '$depends' does not name the C library"
for library in $(objdump -p "$build/verbit" 2>/dev/null | awk '/NEEDED/ {print $2}'); do
  case $library in
    libc.so.6 | ld-linux*) ;;
    libstdc++*) [[ $depends == *libstdc++6* ]] || fail "Depends '$depends' lacks libstdc++6" ;;
    libgcc_s*) [[ $depends == *libgcc-s1* ]] || fail "Depends '$depends' lacks libgcc-s1" ;;
  esac
done
# Depends was computed, not written down: shlibdeps is on and no Depends is set by hand.
grep -q 'set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS "ON")' "$build/CPackConfig.cmake" ||
  fail "CPACK_DEBIAN_PACKAGE_SHLIBDEPS is not on"
! grep -q 'CPACK_DEBIAN_PACKAGE_DEPENDS' "$build/CPackConfig.cmake" ||
  fail "Depends is set by hand instead of computed"
grep -q 'Generating dependency list' "$scratch/cpack.log" || fail "cpack did not run dpkg-shlibdeps"

# The packaged files themselves.
root=$scratch/root
dpkg-deb --extract "$deb" "$root" || fail "dpkg-deb --extract failed"
verbit=$root/usr/bin/verbit
[[ $(usage_line "$verbit" 14) == "Default dictionary: $debian_words (Dictionary mode)" ]] ||
  fail "the packaged usage line 14 is '$(usage_line "$verbit" 14)'"
grep -qx "\.It Pa $debian_words" "$root/usr/share/man/man1/verbit.1" ||
  fail "the packaged manual page does not name $debian_words under FILES"
cmp -s "$source_dir/completion/verbit.bash" "$root/usr/share/bash-completion/completions/verbit" ||
  fail "the packaged completion differs from completion/verbit.bash"

# With no -F, the packaged program reads Debian's word list on both sides.
cd "$scratch" || fail "cannot enter $scratch"
cp "$deb" data
"$verbit" -E < data > cover.txt 2> e.err || fail "encoding with the default dictionary failed: $(cat e.err)"
"$verbit" -D cover.txt copy 2> d.err || fail "decoding with the default dictionary failed: $(cat d.err)"
cmp data copy || fail "the round trip with the default dictionary changed the data"
"$verbit" -D -F "$debian_words" < cover.txt | cmp - data ||
  fail "the default dictionary and -F $debian_words disagree"
echo "deb: $(basename "$deb"): Depends: $depends; Recommends: wamerican; default dictionary $debian_words"
