#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the game. With no display the game
# plays headless; any arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
GENERATOR=()
command -v ninja >/dev/null && GENERATOR=(-G Ninja)
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${GENERATOR[@]}" >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target brick-isles >/dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " $* " in
    *" --headless "*|*" --screenshot "*|*" --help "*|*" --version "*) ;;
    *) set -- --headless "$@" ;;
  esac
fi
exec ./build/brick-isles "$@"
