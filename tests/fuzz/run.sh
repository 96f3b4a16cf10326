#!/bin/sh
# Builds the compiler's fuzz target in build-fuzz/ and runs it for SECONDS
# (default 60); exits non-zero when an input crashes, hangs or leaks memory
# without bound.
set -e
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZUB_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_compile
corpus=build-fuzz/corpus
mkdir -p "$corpus" build-fuzz/crashes
# seed with every program of the tree
find tests/programs examples -name "*.zub" -exec cp {} "$corpus"/ \; 2>/dev/null || true
cp tests/fuzz/regressions/* "$corpus"/ 2>/dev/null || true
ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=0 \
  build-fuzz/tests/fuzz/fuzz_compile -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/ -dict=tests/fuzz/zub.dict "$corpus"
