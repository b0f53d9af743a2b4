#!/usr/bin/env bash
# Installs what the game needs to build, run and test on Debian 12, and
# builds it. Installs only what is missing; uses sudo when not root.
#
#   setup.sh [--game-only | --web | --web-test] [--sanitize] [--fuzz]
#
# --game-only installs only what the game itself needs and builds only the
# game (./play.sh); --web installs what the browser edition's build needs
# and builds nothing (./web.sh builds it); --web-test that and what its tests
# need besides (chromium, and playwright-core from npm into tests/web/);
# otherwise the tests and benchmarks are built too.
# --sanitize builds build-sanitize/ too; --fuzz the fuzz targets in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")"

game_only=false
web=false
web_test=false
case "${1:-}" in
--game-only) game_only=true && shift ;;
--web) web=true && shift ;;
--web-test) web=true && web_test=true && shift ;;
esac

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic xfonts-shinonome libpng-dev libenet-dev
)
# The browser edition: em++, and the desktop's font code to draw its glyphs.
$web && packages+=(emscripten python3)
$web_test && packages+=(chromium imagemagick)
# npm comes with some builds of node; Debian's own npm only where there is none.
$web_test && ! command -v npm >/dev/null && packages+=(npm)
$game_only || $web || packages+=(
  clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool imagemagick x11-utils libx11-dev openbox
  clang libclang-rt-14-dev python3
  desktop-file-utils appstream man-db dpkg-dev lintian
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

if $web_test && [ ! -d tests/web/node_modules/playwright-core ]; then
  npm ci --prefix tests/web --no-audit --no-fund
fi
$web && exit 0

# build/ holds the game; build-sanitize/ the same under AddressSanitizer and
# UndefinedBehaviorSanitizer (only for the tests); build-fuzz/ the libFuzzer
# targets, which only clang builds.
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
if $game_only; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build build -j"$(nproc)" --target vurorudeva
  exit 0
fi
build build -DBUILD_TESTING=ON
for option in "$@"; do
  case $option in
  --sanitize) build build-sanitize -DVURO_SANITIZE=ON ;;
  --fuzz)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVURO_FUZZ=ON \
      -DVURO_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j"$(nproc)" --target script_fuzzer bitmap_fuzzer wav_fuzzer packet_fuzzer
    ;;
  *) echo "setup.sh: unknown option $option" >&2 && exit 2 ;;
  esac
done
