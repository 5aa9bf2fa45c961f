#!/usr/bin/env bash
# The Debian package: a separate Release build, packaged by cpack -G DEB, whose default dictionary
# is the word list built in, the very list the package ships as /usr/share/verbit/words. The
# package holds the program, the gzipped manual page, the completion, the word list with its
# notice, a machine-readable copyright file and a changelog; Depends comes from dpkg-shlibdeps
# and nothing is recommended.
# lintian checks the package and must find nothing (any tag it may give is named and explained
# below). The packaged program carries a file through a round trip with its own list.
# Arguments: the source folder, cmake, cpack, the CMake generator, the C++ compiler, the version.
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
source_dir=$1 cmake=$2 cpack=$3 generator=$4 compiler=$5 version=$6
shipped=/usr/share/verbit/words
# A packager names themselves; the project's default names no mail address, which lintian
# rightly calls a malformed contact.
contact="verbit packaging test <packaging-test@verbit.invalid>"
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need lintian lintian
need gzip gzip
build=$scratch/build

"$cmake" -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=Release -DVERBIT_TESTS=OFF -DVERBIT_SANITIZE=OFF -DVERBIT_FUZZ=OFF \
  -DVERBIT_PACKAGE_CONTACT="$contact" > "$scratch/configure.log" 2>&1 ||
  fail "configure failed: $(tail -20 "$scratch/configure.log")"
"$cmake" --build "$build" --parallel > "$scratch/build.log" 2>&1 ||
  fail "build failed: $(tail -40 "$scratch/build.log")"
(cd "$build" && "$cpack" -G DEB) > "$scratch/cpack.log" 2>&1 ||
  fail "cpack -G DEB failed: $(cat "$scratch/cpack.log")"

deb=$build/verbit_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "cpack made no $deb: $(ls "$build")"

contents=$(dpkg-deb --contents "$deb") || fail "dpkg-deb --contents $deb failed"
for file in ./usr/bin/verbit ./usr/share/man/man1/verbit.1.gz ./usr/share/bash-completion/completions/verbit \
    ./usr/share/verbit/words ./usr/share/verbit/words.copyright ./usr/share/doc/verbit/copyright \
    ./usr/share/doc/verbit/changelog.gz; do
  grep -q " $file\$" <<< "$contents" || fail "the package lacks $file:
$contents"
done
grep -q '^-rwxr-xr-x root/root .* ./usr/bin/verbit$' <<< "$contents" ||
  fail "usr/bin/verbit is not an executable owned by root: $contents"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == verbit ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ -z $(field Recommends) ]] || fail "the package recommends '$(field Recommends)': it needs no word-list package"
[[ $(field Maintainer) == "$contact" && -n $(field Description) ]] || fail "Maintainer or Description is wrong"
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

# lintian on the package, every tag shown, pedantic and experimental ones too.
lintian --pedantic --info --display-experimental --no-tag-display-limit "$deb" > "$scratch/lintian.log" 2>&1
tags=$(grep -E '^[EWIPXO]: ' "$scratch/lintian.log")
[[ -z $tags ]] || fail "lintian complains about the package:
$(cat "$scratch/lintian.log")"

# The packaged files themselves.
root=$scratch/root
dpkg-deb --extract "$deb" "$root" || fail "dpkg-deb --extract failed"
verbit=$root/usr/bin/verbit
[[ $(usage_line "$verbit" 18) == "Default dictionary: verbit's own word list (built in)" ]] ||
  fail "the packaged usage line 18 is '$(usage_line "$verbit" 18)'"
gzip -dc "$root/usr/share/man/man1/verbit.1.gz" | grep -qx "\.It Pa $shipped" ||
  fail "the packaged manual page does not name $shipped under FILES"
cmp -s "$source_dir/completion/verbit.bash" "$root/usr/share/bash-completion/completions/verbit" ||
  fail "the packaged completion differs from completion/verbit.bash"
cmp -s "$source_dir/data/words" "$root$shipped" || fail "the packaged word list differs from data/words"
cmp -s "$source_dir/data/words.copyright" "$root$shipped.copyright" || fail "the packaged notice differs"
copyright=$root/usr/share/doc/verbit/copyright
[[ $(head -1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "the copyright file is not in the machine-readable format: $(head -3 "$copyright")"
for line in "License: Expat" "License: SCOWL" "Files: data/words" \
    " Permission is hereby granted, free of charge, to any person obtaining a copy" \
    " The collective work is Copyright 2000-2011 by Kevin Atkinson as well"; do
  grep -qxF "$line" "$copyright" || fail "the copyright file lacks the line '$line'"
done
gzip -dc "$root/usr/share/doc/verbit/changelog.gz" | head -1 | grep -qx "verbit ($version) unstable; urgency=medium" ||
  fail "the packaged changelog does not start with the version"

# The packaged program with the packaged list, and with no -F once the package is installed.
cd "$scratch" || fail "cannot enter $scratch"
cp "$deb" data
"$verbit" -E -F "$root$shipped" < data > cover.txt 2> e.err || fail "encoding with the packaged list failed: $(cat e.err)"
"$verbit" -D -F "$root$shipped" cover.txt copy 2> d.err || fail "decoding with the packaged list failed: $(cat d.err)"
cmp data copy || fail "the round trip with the packaged list changed the data"
"$verbit" -D < cover.txt | cmp - data || fail "the default dictionary and the packaged list disagree"
echo "deb: $(basename "$deb"): Depends: $depends; no Recommends; default dictionary $shipped; lintian clean"
