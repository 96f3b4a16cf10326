#!/bin/sh
# Builds the fuzz targets in build-fuzz/ and runs them for SECONDS in all
# (default 60): half for the compiler's target, half for the fast path's
# (generated programs run fast and by the plain handlers must print the
# same). Exits non-zero when an input crashes, hangs, leaks memory without
# bound or makes the two runs differ; such inputs are kept in
# build-fuzz/crashes/.
set -e
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
half=$((seconds / 2))
[ "$half" -gt 0 ] || half=1
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZUB_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_compile fuzz_tiers
corpus=build-fuzz/corpus
mkdir -p "$corpus" build-fuzz/crashes
# seed with every program of the tree
find tests/programs examples -name "*.zub" -exec cp {} "$corpus"/ \; 2>/dev/null || true
cp tests/fuzz/regressions/* "$corpus"/ 2>/dev/null || true
ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=0 \
  build-fuzz/tests/fuzz/fuzz_compile -max_total_time="$half" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/ -dict=tests/fuzz/zub.dict "$corpus"
# a fresh corpus from the seeds each time: every input of it runs twice
# before the fuzzing proper, so a corpus kept from run to run would eat
# the time given
rm -rf build-fuzz/tiers-corpus
mkdir -p build-fuzz/tiers-corpus
cp tests/fuzz/tiers-regressions/* build-fuzz/tiers-corpus/ 2>/dev/null || true
ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=0 \
  build-fuzz/tests/fuzz/fuzz_tiers -max_total_time="$((seconds - half))" -timeout=30 -rss_limit_mb=2048 -max_len=512 -len_control=0 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/tiers- build-fuzz/tiers-corpus
