#!/usr/bin/env bash
# The browser edition: installs what is missing, builds it into build-web/
# (setup.sh --web) and serves the page's folder, build-web/site/, on
# 127.0.0.1, printing the address.
#
#   web.sh [--build-only] [--port N]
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
$build_only && exit 0
echo "The game is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
