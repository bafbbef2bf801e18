#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the game. With no display the game
# plays headless; any arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
JOBS=${JOBS:-$(nproc)}
echo "run.sh: building Brick Isles into build/ with $JOBS jobs (JOBS=N to change), then starting it"
./scripts/install-deps.sh
GENERATOR=()
command -v ninja >/dev/null && GENERATOR=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
  echo "run.sh: configuring build/"
  cmake -S . -B build "${GENERATOR[@]}"
fi
echo "run.sh: building brick-isles (a first build takes a few minutes)"
cmake --build build -j "$JOBS" --target brick-isles
echo "run.sh: starting the game"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " $* " in
    *" --headless "*|*" --screenshot "*|*" --help "*|*" --version "*) ;;
    *) set -- --headless "$@" ;;
  esac
fi
exec ./build/brick-isles "$@"
