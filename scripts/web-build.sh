#!/usr/bin/env bash
# Builds the browser build into build-web/ (scripts/web.sh must have run): the page
# brick-isles.html (+ .js, .wasm, .data) and, with "all", the engine test suites for node.
# BRICK_WERROR=1 (as CI does) builds with warnings as errors, also in an existing build folder.
# Usage: scripts/web-build.sh [all]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
if [ ! -f "$WEB_DEPS/ready" ]; then
  echo "web-build: the browser set-up is missing; run scripts/web.sh first" >&2
  exit 1
fi
case "${1:-}" in
  "" | all) ;;
  *) echo "web-build: unknown argument '$1' (usage: scripts/web-build.sh [all])" >&2; exit 2 ;;
esac
CMAKE_ARGS=(-DCMAKE_BUILD_TYPE=Release)
if [ -n "${BRICK_WERROR:-}" ]; then CMAKE_ARGS+=(-DBRICK_WERROR=ON); fi
if [ ! -f "$WEB_BUILD/CMakeCache.txt" ] || [ -n "${BRICK_WERROR:-}" ]; then
  emcmake cmake -S . -B "$WEB_BUILD" -G Ninja "${CMAKE_ARGS[@]}" >"$WEB_DEPS/configure.log" 2>&1 \
    || { echo "web-build: configuring $WEB_BUILD failed; see $WEB_DEPS/configure.log" >&2; tail -n 30 "$WEB_DEPS/configure.log" >&2; exit 1; }
fi
if [ "${1:-}" = "all" ]; then
  cmake --build "$WEB_BUILD" -j "${JOBS:-$(nproc)}"
else
  cmake --build "$WEB_BUILD" -j "${JOBS:-$(nproc)}" --target brick-isles
fi
