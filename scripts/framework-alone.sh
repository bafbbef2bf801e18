#!/usr/bin/env bash
# The framework stands without Brick Isles: copies the tree without arena/, characters/, app/ and
# Brick Isles' content/, configures the copy with BRICK_GAME off (the layering check runs as it
# configures), builds Coin Dash with its suite, runs the suite and has the game win its levels
# headless.
#
#     scripts/framework-alone.sh [FOLDER]     (default build-alone/; JOBS=N for the build)
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-build-alone}
JOBS=${JOBS:-$(nproc)}
SRC="$OUT/src"
rm -rf "$SRC"
mkdir -p "$SRC"
# What git knows of (committed or not), less the game proper and every build folder.
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
  case "$f" in arena/* | characters/* | app/* | content/*) continue ;; esac
  if [ -e "$f" ]; then printf '%s\0' "$f"; fi
done | xargs -0 cp --parents -t "$SRC"
for gone in arena characters app content; do
  if [ -e "$SRC/$gone" ]; then echo "framework-alone: $gone/ was copied" >&2; exit 1; fi
done
GENERATOR=()
command -v ninja >/dev/null && GENERATOR=(-G Ninja)
WERROR=()
if [ -n "${BRICK_WERROR:-}" ]; then WERROR=(-DBRICK_WERROR=ON); fi
cmake -S "$SRC" -B "$OUT/build" "${GENERATOR[@]}" "${WERROR[@]}" -DBRICK_GAME=OFF -DCOIN_DASH=ON -DBRICK_BENCH=OFF
cmake --build "$OUT/build" -j "$JOBS" --target coin-dash test_coin_dash
export SDL_AUDIODRIVER=dummy
"$OUT/build/tests/test_coin_dash" --gtest_brief=1
rm -rf "$OUT/profile"
"$OUT/build/coin-dash" --headless --start-level 1 --levels 5 --expect-wins --profile "$OUT/profile"
echo "framework-alone: Coin Dash built and won its levels without arena/, characters/ and app/"
