#!/usr/bin/env bash
# Installs what is missing, builds into build/ (or build-sanitize/ with --sanitize) and runs the
# whole test suite through CTest; with the browser set-up present (scripts/web.sh), the browser
# build's tests too.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=build
CMAKE_ARGS=()
CTEST_ARGS=()
if [ "${1:-}" = "--sanitize" ]; then
  BUILD_DIR=build-sanitize
  CMAKE_ARGS+=(-DBRICK_SANITIZE=ON -DBRICK_BENCH=OFF)
  # Whole levels played to their end are checked in the plain build; under the sanitizers they
  # would take most of an hour on a small machine.
  CTEST_ARGS+=(-LE long)
  shift
fi
# BRICK_WERROR=1 (as CI does) builds with warnings as errors, also in an existing build folder.
if [ -n "${BRICK_WERROR:-}" ]; then CMAKE_ARGS+=(-DBRICK_WERROR=ON); fi
JOBS=${JOBS:-$(nproc)}
echo "test.sh: building into $BUILD_DIR/ and running the test suite with $JOBS jobs (JOBS=N to change)"
./scripts/install-deps.sh
GENERATOR=()
command -v ninja >/dev/null && GENERATOR=(-G Ninja)
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || [ -n "${BRICK_WERROR:-}" ]; then
  echo "test.sh: configuring $BUILD_DIR/"
  cmake -S . -B "$BUILD_DIR" "${GENERATOR[@]}" "${CMAKE_ARGS[@]}"
fi
echo "test.sh: building"
cmake --build "$BUILD_DIR" -j "$JOBS"
echo "test.sh: running the tests"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy
# Tests that need a GL context use Mesa's software renderer through EGL.
export SDL_VIDEODRIVER=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "${CTEST_ARGS[@]}" "$@"

# The browser build, once its set-up (scripts/web.sh) is present: the engine suites under node,
# then the page played in headless Chromium.
if [ "$BUILD_DIR" = build ] && [ -f build-web/deps/ready ]; then
  ./scripts/web-test.sh
fi
