#!/usr/bin/env bash
# The long soak: whole matches one after another (by default twenty: two
# people and every grade of the computer, pauses of minutes, abandoned
# matches, stray key taps), some hours of play on the virtual clock, under
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer. The replay
# program plays the script to its end; then the soak test plays it again,
# checks every frame's state against its ranges and that the memory in use
# after the last match is what it was after the second.
#
#   soak/run.sh [MATCHES] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
matches=${1:-20}
seed=${2:-1}
./setup.sh --sanitize
script=build-sanitize/soak-$matches-$seed.txt
trace=build-sanitize/soak-$matches-$seed.jsonl

echo "== making the script"
python3 soak/make_soak_script.py --matches "$matches" --seed "$seed" --long-pauses \
  --replay build/vurorudeva-replay >"$script"
head -n 2 "$script"

source tests/sanitizers.sh
export SDL_AUDIODRIVER=dummy
echo "== the replay program"
build-sanitize/vurorudeva-replay --trace "$trace" "$script"
tail -n 1 "$trace" | grep -q '"why":"end"' || { echo "the replay did not play to the end" >&2; exit 1; }
echo "played to the end: $(grep -c '"ev":"frame"' "$trace") frames"
echo "== states, whole matches and memory"
VURO_SOAK_SCRIPT=$PWD/$script build-sanitize/vuro_tests --gtest_filter='SoakTest.*'
