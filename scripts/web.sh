#!/usr/bin/env bash
# Sets up the browser build: Debian's emscripten and Chromium, SDL2 and Bullet compiled to
# WebAssembly from Debian's source packages, and the browser-test driver (playwright-core).
# Idempotent: each step is skipped once its result is present. Everything goes to build-web/deps/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
JOBS=${JOBS:-$(nproc)}
started=$SECONDS

# Package servers have bad minutes; a step that reaches them is tried three times.
retry() {
  local n=1
  until "$@"; do
    if [ "$n" -ge 3 ]; then
      echo "web.sh: '$*' failed $n times; giving up" >&2
      return 1
    fi
    echo "web.sh: '$*' failed; trying again in $((n * 15)) s" >&2
    sleep $((n * 15))
    n=$((n + 1))
  done
}

retry ./scripts/install-deps.sh web
mkdir -p "$WEB_DEPS/src" "$WEB_PREFIX/include"

# Libraries compiled by another emscripten may not link with this one: a new one rebuilds them.
em_version=$(dpkg-query -W -f='${Version}' emscripten)
if [ "$(cat "$WEB_DEPS/emscripten.version" 2>/dev/null)" != "$em_version" ]; then
  if [ -f "$WEB_DEPS/emscripten.version" ]; then
    echo "web.sh: emscripten is now $em_version; its libraries are prepared again"
  fi
  rm -f "$WEB_DEPS"/*.done "$WEB_DEPS/ready"
  echo "$em_version" >"$WEB_DEPS/emscripten.version"
fi

# Source packages need a deb-src entry. The machine's own Debian entries are copied with their
# type changed, so the sources come from wherever this machine already gets its packages.
has_deb_src() {
  grep -rqsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list /etc/apt/sources.list.d/
}
add_deb_src() {
  local list=/etc/apt/sources.list.d/brick-isles-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$list.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ] && grep -qE '^deb[[:space:]]' /etc/apt/sources.list; then
    sed -nE 's/^deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list | $SUDO tee "$list.list" >/dev/null
  else
    echo "web.sh: no Debian package source is configured to copy a deb-src entry from" >&2
    exit 1
  fi
  echo "web.sh: added a deb-src entry ($list), updating the package lists"
  retry $SUDO apt-get update -qq
}

fetch_source() {  # package, folder glob
  local pkg=$1 tmp=$WEB_DEPS/src/tmp-$1 dir
  if ! compgen -G "$WEB_DEPS/src/$2/CMakeLists.txt" >/dev/null; then
    has_deb_src || add_deb_src >&2
    echo "web.sh: fetching the $pkg source package" >&2
    # Unpacked aside, so that an interrupted run leaves no half source to be taken for a whole one.
    get() { rm -rf "$tmp" && mkdir -p "$tmp" && (cd "$tmp" && apt-get source -qq "$pkg" >/dev/null); }
    # The package lists may predate the deb-src entry.
    get 2>/dev/null || { retry $SUDO apt-get update -qq && retry get; } >&2
    dir=$(compgen -G "$tmp/$2" | head -n1) || true
    if [ -z "$dir" ] || [ ! -f "$dir/CMakeLists.txt" ]; then
      echo "web.sh: the $pkg source package has no folder $2 with a CMakeLists.txt" >&2
      exit 1
    fi
    rm -rf "$WEB_DEPS/src/${dir##*/}"
    mv "$dir" "$WEB_DEPS/src/"
    rm -rf "$tmp"
  fi
  compgen -G "$WEB_DEPS/src/$2" | head -n1
}

build_lib() {  # name, source folder, "targets..." (empty: all), cmake options...
  local name=$1 src=$2 targets=$3 t=$SECONDS
  shift 3
  [ -f "$WEB_DEPS/$name.done" ] && return 0
  echo "web.sh: building $name for WebAssembly"
  local build=(cmake --build "$WEB_DEPS/build/$name" -j "$JOBS")
  [ -n "$targets" ] && build+=(--target $targets)
  rm -rf "$WEB_DEPS/build/$name"
  emcmake cmake -S "$src" -B "$WEB_DEPS/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$WEB_PREFIX" "$@" >"$WEB_DEPS/$name.log" 2>&1 \
    && "${build[@]}" >>"$WEB_DEPS/$name.log" 2>&1 \
    && install_"$name" >>"$WEB_DEPS/$name.log" 2>&1 \
    || { echo "web.sh: building $name failed; see $WEB_DEPS/$name.log" >&2; tail -n 20 "$WEB_DEPS/$name.log" >&2; exit 1; }
  touch "$WEB_DEPS/$name.done"
  echo "web.sh: $name built in $((SECONDS - t)) s"
}

# The system libraries (libc, libc++ with exceptions, GL) come prebuilt with Debian's emscripten,
# in a cache it keeps frozen. The private cache links to those files, so that only a library
# Debian lacks is built here (offline), and the headers emscripten installs stay in this checkout.
if [ ! -f "$WEB_DEPS/em-cache.done" ]; then
  echo "web.sh: preparing emscripten's system libraries"
  t=$SECONDS
  rm -rf "$EM_CACHE"
  mkdir -p "$EM_CACHE/sysroot/lib"
  debian_cache=$(env -u EM_CACHE -u EM_FROZEN_CACHE em-config CACHE 2>/dev/null || true)
  if [ -d "$debian_cache/sysroot/lib/wasm32-emscripten" ]; then
    cp -rs "$debian_cache/sysroot/lib/wasm32-emscripten" "$EM_CACHE/sysroot/lib/"
  else
    echo "web.sh: emscripten came without prebuilt system libraries; building them (some minutes)"
  fi
  probe=$WEB_DEPS/probe
  mkdir -p "$probe"
  printf '#include <string>\n#include <stdexcept>\nint main(){try{throw std::runtime_error("x");}catch(...){}return 0;}\n' >"$probe/p.cpp"
  em++ -O2 -fexceptions "$probe/p.cpp" -o "$probe/p.js" -sUSE_WEBGL2=1 -lidbfs.js >"$WEB_DEPS/em-cache.log" 2>&1 \
    || { echo "web.sh: emscripten cannot build; see $WEB_DEPS/em-cache.log" >&2; tail -n 20 "$WEB_DEPS/em-cache.log" >&2; exit 1; }
  touch "$WEB_DEPS/em-cache.done"
  echo "web.sh: system libraries ready in $((SECONDS - t)) s"
fi

# SDL's configure runs some 160 compiler checks, minutes on a small machine. Their results for
# this emscripten and this SDL are kept in scripts/web-sdl2-checks.cmake and given to it up front;
# for any other pair it runs them all and leaves a new list in build-web/deps/ to keep.
install_sdl2() { cmake --install "$WEB_DEPS/build/sdl2"; }
sdl_src=$(fetch_source libsdl2 'libsdl2-2*')
checks=scripts/web-sdl2-checks.cmake
sdl_seed=()
if grep -qxF "# for emscripten $em_version and ${sdl_src##*/}" "$checks" 2>/dev/null; then
  sdl_seed=(-C "$PWD/$checks")
elif [ ! -f "$WEB_DEPS/sdl2.done" ]; then
  echo "web.sh: $checks has no results for emscripten $em_version and ${sdl_src##*/}; SDL's configure runs its checks (some minutes)"
fi
# Only what the game uses: no 2D renderer, haptics or power status.
build_lib sdl2 "$sdl_src" "" "${sdl_seed[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_POWER=OFF
if [ ${#sdl_seed[@]} -eq 0 ] && [ ! -f "$WEB_DEPS/sdl2-checks.cmake" ]; then
  {
    head -n 3 "$checks"
    echo "# for emscripten $em_version and ${sdl_src##*/}"
    grep -E '^[A-Za-z0-9_]+:INTERNAL=' "$WEB_DEPS/build/sdl2/CMakeCache.txt" | grep -vE '^(CMAKE_|FIND_PACKAGE_|_)' |
      sed -E 's/^([A-Za-z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
  } >"$WEB_DEPS/sdl2-checks.cmake"
  echo "web.sh: SDL's check results are in $WEB_DEPS/sdl2-checks.cmake; copy it over $checks to skip them next time"
fi

# Bullet: the three libraries the game links, not its soft bodies or inverse dynamics.
install_bullet() {
  local b=$WEB_DEPS/build/bullet/src
  mkdir -p "$WEB_PREFIX/lib" "$WEB_PREFIX/include/bullet"
  cp "$b/LinearMath/libLinearMath.a" "$b/BulletCollision/libBulletCollision.a" \
    "$b/BulletDynamics/libBulletDynamics.a" "$WEB_PREFIX/lib/"
  (cd "$bullet_src/src" && find . -name '*.h' -print0 | xargs -0 cp --parents -t "$WEB_PREFIX/include/bullet/")
}
bullet_src=$(fetch_source bullet 'bullet-[0-9]*')
build_lib bullet "$bullet_src" "LinearMath BulletCollision BulletDynamics" -DBUILD_SHARED_LIBS=OFF \
  -DUSE_DOUBLE_PRECISION=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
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
  retry sh -c 'cd "$1" && npm ci --no-audit --no-fund --silent' sh "$WEB_DEPS/node"
fi

touch "$WEB_DEPS/ready"
echo "web.sh: the browser set-up is ready ($((SECONDS - started)) s)"
