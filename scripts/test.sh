#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# UI tests need an X server: CTest runs under a private Xvfb display.
# Then the core, l10n, data and network suites are built again with AddressSanitizer
# and UndefinedBehaviorSanitizer (build/sanitize) and run once more: a memory
# fault, a leak or undefined behaviour fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Line tables only (-g1): enough for the sanitizers' and debuggers' stack
# traces, and a quarter less compile time than full debug information.
debug_flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
scripts/install-deps.sh
build=build/test
cmake -S . -B "$build" -G Ninja "${debug_flags[@]}" >/dev/null
cmake --build "$build"
(cd "$build" && xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  dbus-run-session -- ctest --output-on-failure -j "$(nproc)" "$@")

sanitize=build/sanitize
suites=(core_tests l10n_tests data_tests network_tests)
cmake -S . -B "$sanitize" -G Ninja "${debug_flags[@]}" -DTARVEX_SANITIZE=ON \
  -DTARVEX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$sanitize" --target "${suites[@]}"
labels="^($(IFS='|'; echo "${suites[*]}"))\$"
cd "$sanitize"
UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$(nproc)" -L "$labels"
