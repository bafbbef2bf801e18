#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the game. With no display the game
# plays headless; any arguments go to the game. ./run.sh --web builds the browser build and
# serves it.
set -euo pipefail
cd "$(dirname "$0")"
JOBS=${JOBS:-$(nproc)}
echo "run.sh: building Brick Isles into build/ with $JOBS jobs (JOBS=N to change), then starting it"
./scripts/install-deps.sh

# --web: the browser build, served on this machine (PORT, default 8000); other arguments go into
# the address as query options (--autopilot --seed 3 -> ?autopilot&seed=3).
if [ "${1:-}" = "--web" ]; then
  shift
  ./scripts/web.sh
  ./scripts/web-build.sh
  query=""
  while [ $# -gt 0 ]; do
    key=${1#--}
    if [ $# -gt 1 ] && [ "${2#--}" = "$2" ]; then
      query+="${query:+&}$key=$2"
      shift 2
    else
      query+="${query:+&}$key"
      shift
    fi
  done
  port=${PORT:-8000}
  echo "Brick Isles in the browser: http://127.0.0.1:$port/brick-isles.html${query:+?$query}  (Ctrl+C stops the server)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
fi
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
