#!/usr/bin/env bash
# Installs what is missing, builds the game and runs every test: once as
# built, once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --sanitize
export SDL_AUDIODRIVER=dummy
echo "== tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
LSAN_OPTIONS=suppressions=$PWD/tests/leaks.supp ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
