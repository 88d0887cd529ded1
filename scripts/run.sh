#!/usr/bin/env bash
# Installs what is missing, builds the release bundle and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target tarvexpos app
exec "$build/bundle/tarvexpos" "$@"
