#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need. Idempotent: quiet when
# everything is already present. `install-deps.sh fuzz` adds clang with libFuzzer and the
# sanitizer runtimes for scripts/fuzz.sh.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev libepoxy-dev
  libegl-dev libgl1-mesa-dri libegl-mesa0 libgles-dev
  fonts-dejavu-core xvfb xauth
  dpkg-dev file desktop-file-utils appstream
)
if [ "${1:-}" = fuzz ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi
# The browser build (scripts/web.sh): the WebAssembly tool chain and the browser its tests drive.
if [ "${1:-}" = web ]; then
  PACKAGES+=(emscripten chromium)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
