#!/usr/bin/env bash
# The browser build's tests: the engine suites compiled to WebAssembly, run under node, then the
# smoke test in headless Chromium (tests/web/smoke.js). Arguments go to the smoke test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
JOBS=${JOBS:-$(nproc)}
JOBS=$JOBS ./scripts/web-build.sh all
ctest --test-dir "$WEB_BUILD" --output-on-failure -j "$JOBS"
NODE_PATH=$WEB_DEPS/node/node_modules node tests/web/smoke.js "$WEB_BUILD" "$@"
