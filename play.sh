#!/usr/bin/env bash
# Installs what the game needs (only that), builds the game (only that) and
# starts it; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --game-only
exec ./build/vurorudeva "$@"
