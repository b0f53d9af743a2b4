#!/usr/bin/env bash
# Installs what the game needs to build, run and test on Debian 12, and
# builds it. Installs only what is missing; uses sudo when not root.
#
#   setup.sh [--game-only | --web | --web-test] [--sanitize] [--fuzz]
#
# --game-only installs only what the game itself needs and builds only the
# game (./play.sh); --web installs what the browser edition's build needs and
# builds it into build-web/ (./web.sh); --web-test does that and installs
# what its tests need besides (chromium, and playwright-core from npm into
# tests/web/). Otherwise all of that, and the game with its tests and
# benchmarks in build/, which tests the browser edition in build-web/ and
# the Windows edition in build-windows/ (./windows.sh) too.
# --sanitize builds build-sanitize/ too; --fuzz the fuzz targets in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")"

game_only=false
web=true
web_test=true
tests=true
case "${1:-}" in
--game-only) game_only=true web=false web_test=false tests=false && shift ;;
--web) web_test=false tests=false && shift ;;
--web-test) tests=false && shift ;;
esac

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic xfonts-shinonome libpng-dev libenet-dev
  libwebsockets-dev
)
# The browser edition: em++, and the desktop's font code to draw its glyphs.
$web && packages+=(emscripten python3)
$web_test && packages+=(chromium imagemagick)
# npm comes with some builds of node; Debian's own npm only where there is none.
$web_test && ! command -v npm >/dev/null && packages+=(npm)
$tests && packages+=(
  clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool imagemagick x11-utils libx11-dev openbox
  clang libclang-rt-14-dev python3
  desktop-file-utils appstream man-db dpkg-dev lintian systemd
  iproute2 iptables
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    # A fresh Debian has no sudo unless the installer was left without a root password.
    command -v sudo >/dev/null || {
      echo "These packages are missing: ${missing[*]}" >&2
      echo "Install them as root (su -c 'apt-get install ...'), or install sudo, then run this again." >&2
      exit 1
    }
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# npm ci again whenever the lock file is newer than what it installed.
if $web_test && [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  npm ci --prefix tests/web --no-audit --no-fund
fi

# The browser edition: first a desktop build of vuro_make_glyph_table (in
# build-web/glyph-tool/) draws the glyphs with the desktop's own font, then
# em++ builds the game through emcmake. Nothing is downloaded at build time.
build_web() {
  # Emscripten's own tools look for their node modules (acorn) there.
  export NODE_PATH=/usr/share/nodejs
  local tool_dir=build-web/glyph-tool
  cmake -S . -B "$tool_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$tool_dir" -j"$(nproc)" --target vuro_make_glyph_table
  # Every character the game's sources spell; the table is rewritten only when
  # it changes, so that an unchanged font builds nothing again.
  "$tool_dir/vuro_make_glyph_table" build-web/glyph_table.cpp.new \
    src/flow/*.cpp src/game/*.cpp src/game/*.h src/screen/*.cpp src/screen/*.h
  if cmp -s build-web/glyph_table.cpp.new build-web/glyph_table.cpp; then
    rm build-web/glyph_table.cpp.new
  else
    mv build-web/glyph_table.cpp.new build-web/glyph_table.cpp
  fi
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DVURO_GLYPH_TABLE="$PWD/build-web/glyph_table.cpp" >/dev/null
  cmake --build build-web -j"$(nproc)"
}
if $game_only; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build build -j"$(nproc)" --target vurorudeva
  exit 0
fi
(build_web)
$tests || exit 0

# build/ holds the game, and its tests test the browser edition in build-web/
# too; build-sanitize/ the same under AddressSanitizer and
# UndefinedBehaviorSanitizer (only for the tests); build-fuzz/ the libFuzzer
# targets, which only clang builds.
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
# The Windows edition, cross-built into build-windows/ with wine to test it.
./windows.sh
build build -DBUILD_TESTING=ON -DVURO_WEB_BUILD="$PWD/build-web" -DVURO_WINDOWS_BUILD="$PWD/build-windows"
for option in "$@"; do
  case $option in
  --sanitize) build build-sanitize -DVURO_SANITIZE=ON ;;
  --fuzz)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVURO_FUZZ=ON \
      -DVURO_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j"$(nproc)" --target script_fuzzer bitmap_fuzzer web_bitmap_fuzzer wav_fuzzer packet_fuzzer \
      relay_frames_fuzzer web_path_fuzzer
    ;;
  *) echo "setup.sh: unknown option $option" >&2 && exit 2 ;;
  esac
done
