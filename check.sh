#!/usr/bin/env bash
# Installs what is missing, builds the game and its browser edition and runs
# every test: once as built (the browser edition's tests among them), once
# under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer; then
# gives each fuzz target a short run (fuzz/run.sh runs them for long,
# soak/run.sh plays the long soak).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --sanitize --fuzz
export SDL_AUDIODRIVER=dummy
echo "== tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"
echo "== tests under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
(
  source tests/sanitizers.sh
  ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
)
echo "== short fuzzing runs"
ctest --test-dir build-fuzz -L fuzz --output-on-failure
