#!/usr/bin/env bash
# Runs one fuzz target for a while on its corpus, started from its seeds.
#
#   run_target.sh TARGET SECONDS CORPUS_DIR [SEED_FILE...]
#
# VURO_FUZZ_SECONDS, when set, takes the place of SECONDS (fuzz/run.sh sets
# it for the long runs). The corpus grows from run to run; a crashing input
# is kept beside it, in CORPUS_DIR.crashes/. Every input must be done within
# 5 seconds and in 2 GB of memory: a damaged file must not stall the game or
# make it swallow the machine's memory. A header may claim any size, and SDL
# reserves a sound's data by its claim before reading it: allocations beyond
# 512 MB fail, as on a machine without that much memory to spare, and the
# loaders must cope with that too.
set -euo pipefail
target=$1
seconds=${VURO_FUZZ_SECONDS:-$2}
corpus=$3
shift 3

mkdir -p "$corpus" "$corpus.crashes"
for seed in "$@"; do
  cp -n "$seed" "$corpus/"
done
options=(-max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -malloc_limit_mb=512
  -print_final_stats=1 -artifact_prefix="$corpus.crashes/")
dictionary="$(dirname "$0")/$(basename "$target" _fuzzer).dict"
[ -f "$dictionary" ] && options+=(-dict="$dictionary")
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=512"
exec "$target" "${options[@]}" "$corpus"
