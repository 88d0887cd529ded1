#!/usr/bin/env bash
# Installs what is missing, builds everything but the display-free suites
# that the sanitizer build runs and runs every test it built, then builds
# those suites under the sanitizers and runs them (scripts/sanitize.sh). CTest
# starts each UI test on an Xvfb display of its own (tests/ui/own_display.sh);
# the rest run under one private display and D-Bus session.
set -euo pipefail
cd "$(dirname "$0")/.."
# No debug information: the sanitizer build (scripts/sanitize.sh) keeps line
# tables for its stack traces; here they would cost an eighth of the build.
debug_flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DCMAKE_C_FLAGS_DEBUG=-g0)
# The suites the sanitizer build runs are left out here: each test runs once.
source scripts/sanitized-suites.sh
debug_flags+=("-DTARVEX_SKIP_SUITES=$(IFS=';'; echo "${sanitized_suites[*]}")")
scripts/install-deps.sh
build=build/test
cmake -S . -B "$build" -G Ninja "${debug_flags[@]}" >/dev/null
cmake --build "$build"
(cd "$build" && xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  dbus-run-session -- ctest --output-on-failure -j "$(nproc)" "$@")
scripts/sanitize.sh "$@"
