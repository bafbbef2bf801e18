# Sourced by the browser-build scripts: where the WebAssembly tool chain and its libraries live.
# Everything built for the browser stays under build-web/ in this checkout.
WEB_ROOT=${WEB_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
WEB_BUILD=${WEB_BUILD:-$WEB_ROOT/build-web}
WEB_DEPS=$WEB_BUILD/deps
WEB_PREFIX=$WEB_DEPS/prefix
# Debian's emscripten finds its node modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's prebuilt system-library cache is read-only; a private one is built once (offline).
export EM_CACHE=$WEB_DEPS/em-cache
export EM_FROZEN_CACHE=""  # any non-empty value reads as true
