#!/usr/bin/env bash
# The check that a game is its snapshot and what steps it, nothing else,
# fires: game/game.h, with one member more, at the end of the class or
# beside where the program is, does not compile, and says why; as it is,
# it compiles.
#
#   snapshot_check_test.sh CXX SOURCE_DIR
set -euo pipefail
cxx=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# compiles LINE AFTER: whether game.h compiles with LINE added after the
# line AFTER (none when LINE is empty); its messages in $work/errors.
compiles() {
  mkdir -p "$work/game"
  if [ -n "$1" ]; then
    grep -q "^$2\$" "$source_dir/src/game/game.h" || fail "no line '$2' in game.h"
    sed "s/^$2\$/&\n$1/" "$source_dir/src/game/game.h" >"$work/game/game.h"
  else
    cp "$source_dir/src/game/game.h" "$work/game/game.h"
  fi
  echo '#include "game/game.h"' | "$cxx" -std=c++20 -fsyntax-only -I"$work" -I"$source_dir/src" -x c++ - 2>"$work/errors"
}

compiles "" "" || { cat "$work/errors" >&2; fail "game.h as it is does not compile"; }
for member in "    bool forgotten_ = false;|    StepControl control_;" \
  "    std::int32_t forgotten_ = 0;|    ProgramPoint where_;"; do
  if compiles "${member%%|*}" "${member#*|}"; then
    fail "a member added to Game ('${member%%|*}') went unnoticed"
  fi
  grep -q "a member of Game must be in its snapshot and hash" "$work/errors" ||
    { cat "$work/errors" >&2; fail "the check did not say why ('${member%%|*}')"; }
done
echo "PASS: a member added to Game is refused until it is named"
