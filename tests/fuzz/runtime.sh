#!/bin/sh
# Runs the run-time fuzzer for SECONDS (default 60): generated programs run in
# the release build fast and unfused and in the sanitizer build, and must
# behave alike. Builds both (in build/ and build-asan/) when they are
# missing. Exits non-zero on any finding; the programs are kept in
# build-fuzz/runtime-findings/. Further arguments go to the fuzzer
# (--jobs N, --seed N).
set -e
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
if [ ! -x build/zub ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j8 --target zub
fi
if [ ! -x build-asan/zub ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZUB_SANITIZE=ON >/dev/null
  cmake --build build-asan -j8 --target zub
fi
exec python3 tests/fuzz/runtime/fuzz.py --release build/zub --asan build-asan/zub --seconds "$seconds" \
  --out build-fuzz/runtime-findings "$@"
