#!/usr/bin/env bash
# The Debian packages: a separate Release build for the prefix /usr, packaged by cpack -G DEB
# into three packages. verbit holds the program, whose default dictionary is the word list built
# in, the very list it ships as /usr/share/verbit/words, with the gzipped manual page, the
# completion and the list's notice; libverbit1 the shared library and its SONAME link in the
# multiarch folder, with shlibs, symbols for exactly the functions of verbit.h and an ldconfig
# trigger; libverbit-dev the header, the libverbit.so link, libverbit.a, verbit.pc, the CMake
# package and verbit(3), and it depends on the libverbit1 of its version. Each has a
# machine-readable copyright file and a changelog; Depends comes from dpkg-shlibdeps and nothing
# is recommended.
# lintian checks each package and must find nothing (any tag it may give is named and explained
# below). The packaged program carries a file through a round trip with its own list, and a C
# program built against the unpacked libverbit-dev runs on the unpacked libverbit1.
# The build names no folder of this machine (its paths are mapped to . and build), so that with
# SOURCE_DATE_EPOCH set the same sources give the same packages; scripts/release keeps them.
# Arguments: the source folder, cmake, cpack, the CMake generator, the C++ compiler, the version,
# and optionally a folder that receives the three packages once every check has passed.
# VERBIT_PACKAGE_CONTACT names the Maintainer (default: this test's own name).
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
source_dir=$1 cmake=$2 cpack=$3 generator=$4 compiler=$5 version=$6 keep=${7:-}
shipped=/usr/share/verbit/words
# A packager names themselves; the project's default names no mail address, which lintian
# rightly calls a malformed contact.
contact=${VERBIT_PACKAGE_CONTACT:-"verbit packaging test <packaging-test@verbit.invalid>"}
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need lintian lintian
need gzip gzip
build=$scratch/build

"$cmake" -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVERBIT_TESTS=OFF -DVERBIT_SANITIZE=OFF -DVERBIT_FUZZ=OFF \
  -DVERBIT_PACKAGE_CONTACT="$contact" \
  -DCMAKE_CXX_FLAGS="${CXXFLAGS:-} -ffile-prefix-map=$source_dir=. -ffile-prefix-map=$build=build" \
  > "$scratch/configure.log" 2>&1 ||
  fail "configure failed: $(tail -20 "$scratch/configure.log")"
"$cmake" --build "$build" --parallel > "$scratch/build.log" 2>&1 ||
  fail "build failed: $(tail -40 "$scratch/build.log")"
(cd "$build" && "$cpack" -G DEB) > "$scratch/cpack.log" 2>&1 ||
  fail "cpack -G DEB failed: $(cat "$scratch/cpack.log")"

arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
soversion=${version%%.*}
library_package=libverbit$soversion
deb=$build/verbit_${version}_$arch.deb
library_deb=$build/${library_package}_${version}_$arch.deb
dev_deb=$build/libverbit-dev_${version}_$arch.deb
for file in "$deb" "$library_deb" "$dev_deb"; do
  [[ -f $file ]] || fail "cpack made no $file: $(ls "$build")"
done
[[ $(find "$build" -maxdepth 1 -name '*.deb' | wc -l) -eq 3 ]] || fail "cpack made other packages: $(ls "$build"/*.deb)"

contents=$(dpkg-deb --contents "$deb") || fail "dpkg-deb --contents $deb failed"
for file in ./usr/bin/verbit ./usr/share/man/man1/verbit.1.gz ./usr/share/bash-completion/completions/verbit \
    ./usr/share/verbit/words ./usr/share/verbit/words.copyright ./usr/share/doc/verbit/copyright \
    ./usr/share/doc/verbit/changelog.gz; do
  grep -q " $file\$" <<< "$contents" || fail "the package lacks $file:
$contents"
done
grep -q '^-rwxr-xr-x root/root .* ./usr/bin/verbit$' <<< "$contents" ||
  fail "usr/bin/verbit is not an executable owned by root: $contents"
! grep -q 'libverbit\|verbit\.h\|man3' <<< "$contents" || fail "the verbit package holds library files: $contents"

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

# lintian on each package, every tag shown, pedantic and experimental ones too.
for package in "$deb" "$library_deb" "$dev_deb"; do
  lintian --pedantic --info --display-experimental --no-tag-display-limit "$package" > "$scratch/lintian.log" 2>&1
  tags=$(grep -E '^[EWIPXO]: ' "$scratch/lintian.log")
  [[ -z $tags ]] || fail "lintian complains about $(basename "$package"):
$(cat "$scratch/lintian.log")"
done

# The packaged files themselves.
root=$scratch/root
dpkg-deb --extract "$deb" "$root" || fail "dpkg-deb --extract failed"
verbit=$root/usr/bin/verbit
[[ $(usage_line "$verbit" 21) == "Default dictionary: verbit's own word list (built in)" ]] ||
  fail "the packaged usage line 21 is '$(usage_line "$verbit" 21)'"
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

# libverbit1: the shared library alone, with its SONAME link, where ldconfig and the linker look.
lib=./usr/lib/$multiarch
library_field() { dpkg-deb --field "$library_deb" "$1"; }
[[ $(library_field Package) == "$library_package" && $(library_field Section) == libs ]] ||
  fail "$library_package is named '$(library_field Package)' in section '$(library_field Section)'"
library_contents=$(dpkg-deb --contents "$library_deb" | awk '{print $6, $7, $8}' | sed 's/ *$//' | grep -v '/$')
expected="$lib/libverbit.so.$soversion -> libverbit.so.$version
$lib/libverbit.so.$version
./usr/share/doc/$library_package/changelog.gz
./usr/share/doc/$library_package/copyright"
[[ $(sort <<< "$library_contents") == "$(sort <<< "$expected")" ]] ||
  fail "$library_package holds
$library_contents
instead of
$expected"
library_depends=$(library_field Depends)
[[ $library_depends == *"libc6 (>= "* ]] || fail "$library_package's Depends '$library_depends' does not name the C library"
control=$scratch/library-control
dpkg-deb --control "$library_deb" "$control" || fail "dpkg-deb --control $library_deb failed"
[[ ! -e $control/postinst && ! -e $control/postrm ]] || fail "$library_package has maintainer scripts: $(ls "$control")"
grep -qx "activate-noawait ldconfig" "$control/triggers" || fail "$library_package has no ldconfig trigger"
[[ $(cat "$control/shlibs") == "libverbit $soversion $library_package (>= $version)" ]] ||
  fail "$library_package's shlibs is '$(cat "$control/shlibs")'"
[[ $(head -2 "$control/symbols") == "libverbit.so.$soversion $library_package #MINVER#
* Build-Depends-Package: libverbit-dev" ]] || fail "$library_package's symbols file starts wrong: $(head -2 "$control/symbols")"
root_library=$scratch/library
dpkg-deb --extract "$library_deb" "$root_library" || fail "dpkg-deb --extract $library_deb failed"
# The C++ runtime is a shared library dependency of libverbit.so.1: Depends names what it links.
for library in $(objdump -p "$root_library/$lib/libverbit.so.$version" | awk '/NEEDED/ {print $2}'); do
  case $library in
    libstdc++*) [[ $library_depends == *libstdc++6* ]] || fail "Depends '$library_depends' lacks libstdc++6" ;;
    libgcc_s*) [[ $library_depends == *libgcc-s1* ]] || fail "Depends '$library_depends' lacks libgcc-s1" ;;
    libm.so*) [[ $library_depends == *libc6* ]] || fail "Depends '$library_depends' lacks libc6" ;;
  esac
done
# The symbols file names every function the library exports, and nothing else.
exported=$(nm -D --defined-only "$root_library/$lib/libverbit.so.$version" | awk '{print $NF "@Base '"$version"'"}' | sort)
listed=$(tail -n +3 "$control/symbols" | sed 's/^ //' | sort)
[[ $exported == "$listed" ]] || fail "$library_package's symbols file and the library's exports differ:
$(diff <(echo "$listed") <(echo "$exported"))"

# libverbit-dev: what building against the library needs, and the libverbit1 of its version.
dev_field() { dpkg-deb --field "$dev_deb" "$1"; }
[[ $(dev_field Section) == libdevel ]] || fail "libverbit-dev is in section '$(dev_field Section)'"
[[ $(dev_field Depends) == "$library_package (= $version)" ]] || fail "libverbit-dev's Depends is '$(dev_field Depends)'"
dev_contents=$(dpkg-deb --contents "$dev_deb" | awk '{print $6, $7, $8}' | sed 's/ *$//' | grep -v '/$')
expected="./usr/include/verbit.h
$lib/libverbit.so -> libverbit.so.$soversion
$lib/libverbit.a
$lib/pkgconfig/verbit.pc
$lib/cmake/verbit/verbitConfig.cmake
$lib/cmake/verbit/verbitConfigVersion.cmake
$lib/cmake/verbit/verbitTargets.cmake
$lib/cmake/verbit/verbitTargets-release.cmake
./usr/share/man/man3/verbit.3.gz
./usr/share/doc/libverbit-dev/changelog.gz
./usr/share/doc/libverbit-dev/copyright"
[[ $(sort <<< "$dev_contents") == "$(sort <<< "$expected")" ]] ||
  fail "libverbit-dev holds
$dev_contents
instead of
$expected"
root_dev=$scratch/dev
dpkg-deb --extract "$dev_deb" "$root_dev" || fail "dpkg-deb --extract $dev_deb failed"
grep -qx "prefix=/usr" "$root_dev/$lib/pkgconfig/verbit.pc" || fail "the packaged verbit.pc does not name /usr"
gzip -dc "$root_dev/usr/share/man/man3/verbit.3.gz" | cmp -s - "$source_dir/man/verbit.3" ||
  fail "the packaged verbit(3) differs from man/verbit.3"
# A C program built against the unpacked files (the packaged verbit.pc, moved to where they lie)
# runs on the unpacked libverbit1 and decodes the packaged program's text.
cp -a "$root_library/usr" "$root_dev/" || fail "cannot put the two packages together"
sed -i "s|^prefix=/usr\$|prefix=$root_dev/usr|" "$root_dev/$lib/pkgconfig/verbit.pc"
export PKG_CONFIG_PATH=$root_dev/$lib/pkgconfig
# shellcheck disable=SC2046 # the flags are words
cc -std=c11 -DVERBIT_TEST_VERSION="\"$version\"" "$source_dir/tests/packaging/consumer/consumer.c" \
  $(pkg-config --cflags --libs verbit) -o consumer 2> cc.err || fail "building against libverbit-dev failed: $(cat cc.err)"
LD_LIBRARY_PATH=$root_dev/$lib ./consumer decode < cover.txt | cmp -s - data ||
  fail "the program built against libverbit-dev does not decode the packaged program's text"
# shellcheck disable=SC2046
cc -std=c11 -static -DVERBIT_TEST_VERSION="\"$version\"" "$source_dir/tests/packaging/consumer/consumer.c" \
  $(pkg-config --static --cflags --libs verbit) -o consumer_static 2> cc.err ||
  fail "building statically against libverbit-dev's libverbit.a failed: $(cat cc.err)"
./consumer_static encode < data > library.txt || fail "the static consumer failed to encode"
"$verbit" -D < library.txt | cmp -s - data || fail "the packaged program does not decode the packaged library's text"

if [[ -n $keep ]]; then
  cp "$deb" "$library_deb" "$dev_deb" "$keep/" || fail "cannot copy the packages into $keep"
fi
echo "deb: $(basename "$deb") (Depends: $depends), $(basename "$library_deb") (Depends: $library_depends)," \
  "$(basename "$dev_deb"); no Recommends; default dictionary $shipped; lintian clean"
