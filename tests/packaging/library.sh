#!/usr/bin/env bash
# The library as `cmake --install` puts it under a prefix: libverbit.so.1.2.0 with its SONAME
# libverbit.so.1 and the links to it, exporting the functions of verbit.h and nothing else;
# libverbit.a; verbit.h; verbit.pc; the CMake package; verbit(3). C programs are built against the
# installed files alone, as a user builds them: with pkg-config (shared, and fully static with
# --static), and with a CMake project that calls find_package(verbit) (verbit::verbit and
# verbit::static). Each carries data through a round trip, agrees with the installed command
# line on texts and messages, and runs on the installed library. A DESTDIR install writes the
# same files with the final prefix in verbit.pc.
# Arguments: cmake, the build folder, the CMake generator, the library folder under the prefix
# (lib, or lib/x86_64-linux-gnu), the version.
set -u
# shellcheck source=tests/packaging/common.sh
source "$(dirname "$0")/common.sh"
cmake=$1 build=$2 generator=$3 libdir=$4 version=$5
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
consumer_source=$source_dir/tests/packaging/consumer
prefix=$scratch/prefix
lib=$prefix/$libdir
soversion=${version%%.*}
need readelf binutils
need nm binutils
need pkg-config pkgconf
need cc gcc

"$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$scratch/install.log")"
for file in "$libdir/libverbit.so.$version" "$libdir/libverbit.a" include/verbit.h "$libdir/pkgconfig/verbit.pc" \
    "$libdir/cmake/verbit/verbitConfig.cmake" "$libdir/cmake/verbit/verbitConfigVersion.cmake" \
    "$libdir/cmake/verbit/verbitTargets.cmake" share/man/man3/verbit.3; do
  [[ -f $prefix/$file && ! -L $prefix/$file ]] || fail "cmake --install did not install $file"
done
[[ $(readlink "$lib/libverbit.so.$soversion") == "libverbit.so.$version" ]] ||
  fail "libverbit.so.$soversion does not lead to libverbit.so.$version: $(ls -l "$lib")"
[[ $(readlink "$lib/libverbit.so") == "libverbit.so.$soversion" ]] ||
  fail "libverbit.so does not lead to libverbit.so.$soversion: $(ls -l "$lib")"
cmp -s "$source_dir/include/verbit.h" "$prefix/include/verbit.h" || fail "the installed verbit.h differs"
cmp -s "$source_dir/man/verbit.3" "$prefix/share/man/man3/verbit.3" || fail "the installed verbit(3) differs"
[[ $(stat -c %a "$lib/libverbit.so.$version") == 644 ]] || fail "libverbit.so.$version is not 0644"

# The shared library: its SONAME, and exactly the functions the header declares, exported.
dynamic=$(readelf -d "$lib/libverbit.so.$version") || fail "readelf -d failed"
grep -q "(SONAME) *Library soname: \[libverbit.so.$soversion\]" <<< "$dynamic" ||
  fail "the SONAME is not libverbit.so.$soversion:
$dynamic"
! grep -q "RUNPATH\|RPATH" <<< "$dynamic" || fail "the installed library has a run path: $dynamic"
exported=$(nm -D --defined-only "$lib/libverbit.so.$version" | awk '{print $NF}' | sort)
declared=$(sed -n 's/^VERBIT_API .*[ *]\(verbit_[a-z0-9_]*\)(.*/\1/p' "$source_dir/include/verbit.h" | sort)
[[ $(wc -l <<< "$declared") -ge 30 ]] || fail "cannot read the functions of verbit.h: $declared"
others=$(grep -v '^verbit_' <<< "$exported")
[[ -z $others ]] || fail "libverbit.so exports more than verbit_* functions:
$others"
[[ $exported == "$declared" ]] || fail "the exported functions are not those verbit.h declares:
$(diff <(echo "$declared") <(echo "$exported"))"

# pkg-config, as a user's build calls it.
export PKG_CONFIG_PATH=$lib/pkgconfig
[[ $(pkg-config --modversion verbit) == "$version" ]] || fail "pkg-config --modversion verbit is '$(pkg-config --modversion verbit)'"
flags=$(pkg-config --cflags --libs verbit) || fail "pkg-config --cflags --libs verbit failed"
flags=${flags%% }
[[ $flags == "-I$prefix/include -L$lib -lverbit" ]] || fail "pkg-config gives '$flags'"
static_flags=$(pkg-config --static --libs verbit)
[[ $static_flags == *"-lverbit -lstdc++"* ]] || fail "pkg-config --static gives '$static_flags', without the C++ runtime"
cd "$scratch" || fail "cannot enter $scratch"
defines=(-DVERBIT_TEST_VERSION="\"$version\"")
# shellcheck disable=SC2086 # the flags are words
cc -std=c11 -Wall -Wextra -Werror "${defines[@]}" "$consumer_source/consumer.c" $flags -o pc_shared 2> cc.err ||
  fail "building against pkg-config's flags failed: $(cat cc.err)"
# shellcheck disable=SC2046 # the flags are words
cc -std=c11 -static "${defines[@]}" "$consumer_source/consumer.c" $(pkg-config --static --cflags --libs verbit) \
  -o pc_static 2> cc.err || fail "building statically against pkg-config's flags failed: $(cat cc.err)"

# find_package(verbit) from a CMake project, with the prefix on CMAKE_PREFIX_PATH.
"$cmake" -S "$consumer_source" -B cmake_build -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
  > cmake.log 2>&1 || fail "configuring the find_package project failed: $(cat cmake.log)"
"$cmake" --build cmake_build > cmake.log 2>&1 || fail "building the find_package project failed: $(cat cmake.log)"
grep -q "^verbit_DIR:PATH=$lib/cmake/verbit$" cmake_build/CMakeCache.txt || fail "find_package did not find $lib/cmake/verbit"
# The package is for version 1: a project that asks for 2 must not take it.
"$cmake" -S "$consumer_source" -B cmake_build2 -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" -DVERBIT_WANTED=$((soversion + 1)) \
  > cmake2.log 2>&1 && fail "find_package(verbit $((soversion + 1))) took verbit $version"
grep -q "verbitConfig.cmake, version: $version" cmake2.log || fail "find_package(verbit 2) failed otherwise: $(cat cmake2.log)"

# Which library each consumer runs on: the shared ones need libverbit.so.1, which pc_shared finds
# through LD_LIBRARY_PATH alone and CMake's through its run path into the prefix; the static ones
# need none.
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
for consumer in pc_shared cmake_build/consumer_shared; do
  grep -qx "libverbit.so.$soversion" <<< "$(needed $consumer)" || fail "$consumer does not need libverbit.so.$soversion"
done
! readelf -d pc_shared | grep -q "RUNPATH\|RPATH" || fail "pc_shared has a run path"
run_path=$(readelf -d cmake_build/consumer_shared | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[[ -z $run_path || $run_path == "$lib" ]] || fail "consumer_shared runs on libraries in $run_path, not $lib"
for consumer in pc_static cmake_build/consumer_static; do
  ! grep -q libverbit <<< "$(needed $consumer)" || fail "$consumer needs a shared libverbit"
done
export LD_LIBRARY_PATH=$lib
[[ $(LD_LIBRARY_PATH="" ./pc_shared encode < /dev/null 2>&1) == *libverbit.so.$soversion* ]] ||
  fail "pc_shared ran without the installed library"

# Round trips, and agreement with the installed program: it decodes the library's texts, the
# library decodes its texts, and both give the same message for a word not in the list.
verbit=$prefix/bin/verbit
head -c 70000 "$verbit" > data
printf 'Aardvark aback zzxq abacus.\n' > bad.txt
"$verbit" -D < bad.txt > /dev/null 2> expected.err && fail "the program decoded a text with an unknown word"
[[ -s expected.err ]] || fail "the program gave no message for an unknown word"
"$verbit" -E < data > program.txt || fail "the program failed to encode"
for consumer in pc_shared pc_static cmake_build/consumer_shared cmake_build/consumer_static; do
  ./$consumer encode < data > text 2> err || fail "$consumer encode failed: $(cat err)"
  "$verbit" -D < text | cmp -s - data || fail "the program does not decode $consumer's text to the data"
  ./$consumer encode < data | cmp -s - text || fail "$consumer gave another text at the same clock second"
  ./$consumer decode < program.txt > copy 2> err || fail "$consumer decode failed: $(cat err)"
  cmp -s copy data || fail "$consumer does not decode the program's text to the data"
  ./$consumer decode < bad.txt > /dev/null 2> err
  status=$?
  [[ $status -eq 2 ]] || fail "$consumer decode of an unknown word exited with $status"
  cmp -s err expected.err || fail "$consumer's message differs from the program's:
$(cat err)
instead of
$(cat expected.err)"
done

# DESTDIR, as a packager installs: the same files, and verbit.pc names the final prefix.
DESTDIR=$scratch/stage "$cmake" --install "$build" --prefix /usr > stage.log 2>&1 ||
  fail "DESTDIR install failed: $(cat stage.log)"
stage_lib=$scratch/stage/usr/$libdir
cmp -s "$lib/libverbit.so.$version" "$stage_lib/libverbit.so.$version" || fail "DESTDIR install missed the library"
grep -qx "prefix=/usr" "$stage_lib/pkgconfig/verbit.pc" || fail "the DESTDIR verbit.pc does not name /usr: $(cat "$stage_lib/pkgconfig/verbit.pc")"
grep -qx "prefix=$prefix" "$lib/pkgconfig/verbit.pc" || fail "verbit.pc does not name $prefix"
echo "library: SONAME libverbit.so.$soversion, $(wc -l <<< "$exported") verbit_* functions exported;" \
  "pkg-config (shared, static) and find_package (verbit::verbit, verbit::static) consumers agree with the program"
