#!/usr/bin/env bash
# The balance report: scripts/balance.sh [seeds] [skill] [more options of scripts/balance.py]
# e.g. scripts/balance.sh 1-20 fair --out docs/balance.md. Builds the game first; runs at most
# six games at a time (JOBS overrides).
set -euo pipefail
cd "$(dirname "$0")/.."
SEEDS=${1:-1-20}
SKILL=${2:-fair}
shift $(( $# > 2 ? 2 : $# ))
[ -f build/CMakeCache.txt ] || cmake -S . -B build >/dev/null
cmake --build build -j "${JOBS:-4}" --target brick-isles >/dev/null
exec python3 scripts/balance.py --seeds "$SEEDS" --skill "$SKILL" --jobs "${JOBS:-6}" "$@"
