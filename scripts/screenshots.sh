#!/usr/bin/env bash
# Regenerates the README pictures: frames of the game drawn offscreen (EGL on Mesa's software
# renderer when there is no display), a fresh profile each, no sound card needed.
#   scripts/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="$root/docs/screenshots"
mkdir -p "$out"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target brick-isles bench_render_bench >/dev/null

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT

shot() {  # name, then brick-isles options
    local name="$1"
    shift
    rm -rf "${profile:?}"/*
    "$build/brick-isles" --profile "$profile" --screenshot "$out/$name.png" "$@"
    echo "wrote docs/screenshots/$name.png"
}

shot level-start --frames 90
shot autopilot-play --autopilot --frames 560
# The renderer's large test arena (about 400 bricks, 8 characters, the HUD).
BRICK_BENCH_SHOT="$out/arena-benchmark.png" "$build/bench/bench_render_bench" --benchmark_min_time=0.1 >/dev/null
echo "wrote docs/screenshots/arena-benchmark.png"
