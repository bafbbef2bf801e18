#!/usr/bin/env bash
# Builds the browser build into build-web/ (scripts/web.sh must have run): the page
# brick-isles.html (+ .js, .wasm, .data) and, with "all", the engine test suites for node.
# Usage: scripts/web-build.sh [all]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
if [ ! -f "$WEB_DEPS/ready" ]; then
  echo "web-build: the browser set-up is missing; run scripts/web.sh first" >&2
  exit 1
fi
if [ ! -f "$WEB_BUILD/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$WEB_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$WEB_DEPS/configure.log" 2>&1 \
    || { tail -n 30 "$WEB_DEPS/configure.log" >&2; exit 1; }
fi
if [ "${1:-}" = "all" ]; then
  cmake --build "$WEB_BUILD" -j "${JOBS:-$(nproc)}"
else
  cmake --build "$WEB_BUILD" -j "${JOBS:-$(nproc)}" --target brick-isles
fi
