#!/usr/bin/env bash
# The browser build's tests: the engine suites compiled to WebAssembly, run under node, then the
# smoke test in headless Chromium (tests/web/smoke.js). Arguments go to the smoke test.
# BRICK_WERROR=1 builds with warnings as errors, as the desktop build does.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
JOBS=${JOBS:-$(nproc)}
started=$SECONDS
JOBS=$JOBS ./scripts/web-build.sh all
echo "web-test: built in $((SECONDS - started)) s; the engine suites under node"
ctest --test-dir "$WEB_BUILD" --output-on-failure --no-tests=error -j "$JOBS"
echo "web-test: the page in headless Chromium"
NODE_PATH=$WEB_DEPS/node/node_modules node tests/web/smoke.js "$WEB_BUILD" "$@"
echo "web-test: done in $((SECONDS - started)) s"
