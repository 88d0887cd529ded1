#!/usr/bin/env bash
# Builds the core, l10n, data and network suites with AddressSanitizer and
# UndefinedBehaviorSanitizer (build/sanitize) and runs them: a memory fault,
# a leak or undefined behaviour fails the test that caused it. Slower than
# scripts/test.sh; run it before changing the database, sync or async layers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
sanitize=build/sanitize
source scripts/sanitized-suites.sh
suites=("${sanitized_suites[@]}")
cmake -S . -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  -DTARVEX_SANITIZE=ON -DTARVEX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$sanitize" --target "${suites[@]}"
labels="^($(IFS='|'; echo "${suites[*]}"))\$"
cd "$sanitize"
UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$(nproc)" -L "$labels" "$@"
