#!/usr/bin/env bash
# Sets up the browser build: Debian's emscripten and Chromium, SDL2 and Bullet compiled to
# WebAssembly from Debian's source packages, and the browser-test driver (playwright-core).
# Idempotent: each step is skipped once its result is present. Everything goes to build-web/deps/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh

./scripts/install-deps.sh web

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
mkdir -p "$WEB_DEPS/src" "$WEB_PREFIX/include"
JOBS=${JOBS:-$(nproc)}

# Source packages need a deb-src entry. The machine's own Debian entries are copied with their
# type changed, so the sources come from wherever this machine already gets its packages.
has_deb_src() {
  grep -rqsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! has_deb_src; then
  list=/etc/apt/sources.list.d/brick-isles-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$list.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ] && grep -qE '^deb[[:space:]]' /etc/apt/sources.list; then
    sed -nE 's/^deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list | $SUDO tee "$list.list" >/dev/null
  else
    echo "web.sh: no Debian package source is configured to copy a deb-src entry from" >&2
    exit 1
  fi
  echo "web.sh: added a deb-src entry ($list), updating the package lists"
  $SUDO apt-get update -qq
fi

fetch_source() {  # package, folder glob
  local pkg=$1
  if ! compgen -G "$WEB_DEPS/src/$2/CMakeLists.txt" >/dev/null; then
    echo "web.sh: fetching the $pkg source package" >&2
    (cd "$WEB_DEPS/src" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
      # The package lists may predate the deb-src entry.
      $SUDO apt-get update -qq
      (cd "$WEB_DEPS/src" && apt-get source -qq "$pkg" >/dev/null)
    }
  fi
  compgen -G "$WEB_DEPS/src/$2" | head -n1
}

build_lib() {  # name, source folder, cmake options...
  local name=$1 src=$2
  shift 2
  [ -f "$WEB_DEPS/$name.done" ] && return 0
  echo "web.sh: building $name for WebAssembly"
  emcmake cmake -S "$src" -B "$WEB_DEPS/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$WEB_PREFIX" "$@" >"$WEB_DEPS/$name.log" 2>&1 \
    && cmake --build "$WEB_DEPS/build/$name" -j "$JOBS" >>"$WEB_DEPS/$name.log" 2>&1 \
    && cmake --install "$WEB_DEPS/build/$name" >>"$WEB_DEPS/$name.log" 2>&1 \
    || { echo "web.sh: building $name failed; see $WEB_DEPS/$name.log" >&2; tail -n 20 "$WEB_DEPS/$name.log" >&2; exit 1; }
  touch "$WEB_DEPS/$name.done"
}

# The private system-library cache (libc, libc++ with exceptions, GL) is built once, offline.
if [ ! -f "$WEB_DEPS/em-cache.done" ]; then
  echo "web.sh: building emscripten's system libraries (once)"
  probe=$WEB_DEPS/probe
  mkdir -p "$probe"
  printf '#include <string>\n#include <stdexcept>\nint main(){try{throw std::runtime_error("x");}catch(...){}return 0;}\n' >"$probe/p.cpp"
  em++ -O2 -fexceptions "$probe/p.cpp" -o "$probe/p.js" -sUSE_WEBGL2=1 -lidbfs.js >"$WEB_DEPS/em-cache.log" 2>&1 \
    || { echo "web.sh: emscripten cannot build; see $WEB_DEPS/em-cache.log" >&2; tail -n 20 "$WEB_DEPS/em-cache.log" >&2; exit 1; }
  touch "$WEB_DEPS/em-cache.done"
fi

sdl_src=$(fetch_source libsdl2 'libsdl2-2*')
build_lib sdl2 "$sdl_src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF

bullet_src=$(fetch_source bullet 'bullet-[0-9]*')
build_lib bullet "$bullet_src" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
  -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_BULLET3=OFF

# Header-only libraries come from Debian's packages; only their own folders are put on the
# include path, never /usr/include itself (its C library is not the browser's).
for h in nlohmann glm stb; do
  [ -e "$WEB_PREFIX/include/$h" ] || ln -s "/usr/include/$h" "$WEB_PREFIX/include/$h"
done

# The browser tests drive Debian's Chromium through playwright-core (no browser download).
if [ ! -f "$WEB_DEPS/node/node_modules/playwright-core/package.json" ]; then
  echo "web.sh: installing the browser-test driver"
  mkdir -p "$WEB_DEPS/node"
  cp tests/web/package.json tests/web/package-lock.json "$WEB_DEPS/node/"
  (cd "$WEB_DEPS/node" && npm ci --no-audit --no-fund --silent)
fi

touch "$WEB_DEPS/ready"
