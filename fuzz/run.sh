#!/usr/bin/env bash
# The long fuzzing run: builds the fuzz targets with clang in build-fuzz/
# and runs each in turn for SECONDS (default 1800), carrying on from the
# corpus the earlier runs left in build-fuzz/fuzz-corpus/.
#
#   fuzz/run.sh [SECONDS]
#
# A crash, a sanitizer report, a hang (5 s on one input) or running out of
# memory fails the run; the input that did it is kept in
# build-fuzz/fuzz-corpus/NAME.crashes/ and replays with
# `build-fuzz/NAME_fuzzer FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1800}
./setup.sh --fuzz
VURO_FUZZ_SECONDS=$seconds ctest --test-dir build-fuzz -L fuzz --output-on-failure --timeout $((seconds + 300))
