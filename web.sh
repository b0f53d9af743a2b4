#!/usr/bin/env bash
# The browser edition: installs what is missing, builds it into build-web/
# and serves it on 127.0.0.1, printing the address.
#
#   web.sh [--build-only] [--port N]
#
# The glyphs are drawn first, by a desktop build of vuro_make_glyph_table
# with the desktop's own font (in build-web/glyph-tool/); then em++ builds
# the game through emcmake. Nothing is downloaded at build time.
set -euo pipefail
cd "$(dirname "$0")"

build_only=false
port=8000
while (($#)); do
  case $1 in
  --build-only) build_only=true ;;
  --port) port=${2:?--port needs a number} && shift ;;
  *) echo "web.sh: unknown option $1 (web.sh [--build-only] [--port N])" >&2 && exit 2 ;;
  esac
  shift
done

./setup.sh --web

# Emscripten's own tools look for their node modules (acorn) there.
export NODE_PATH=/usr/share/nodejs

tool_dir=build-web/glyph-tool
cmake -S . -B "$tool_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$tool_dir" -j"$(nproc)" --target vuro_make_glyph_table
# Every character the game's sources spell; the table is rewritten only when
# it changes, so that an unchanged font builds nothing again.
"$tool_dir/vuro_make_glyph_table" build-web/glyph_table.cpp.new \
  src/flow/*.cpp src/game/*.cpp src/game/*.h src/screen/*.cpp src/screen/*.h src/devices/*.cpp src/devices/*.h
if cmp -s build-web/glyph_table.cpp.new build-web/glyph_table.cpp; then
  rm build-web/glyph_table.cpp.new
else
  mv build-web/glyph_table.cpp.new build-web/glyph_table.cpp
fi

emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DVURO_GLYPH_TABLE="$PWD/build-web/glyph_table.cpp" >/dev/null
cmake --build build-web -j"$(nproc)"

$build_only && exit 0
echo "The game is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
