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
cmake --build "$build" --target brick-isles coin-dash bench_render_bench >/dev/null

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

# Stored progress for a shot (written after the profile is cleared): key=int pairs.
shot_with() {  # name, "key=value ..." , then brick-isles options
    local name="$1" prefs="$2"
    shift 2
    rm -rf "${profile:?}"/*
    python3 - "$profile/prefs.json" $prefs <<'PY'
import json, sys
# Upgrade prices are stored as floats, everything else here as integers.
entries = [{"key": k, "float": float(v)} if k.endswith("Price") else {"key": k, "int": int(v)}
           for k, v in (a.split("=", 1) for a in sys.argv[2:])]
with open(sys.argv[1], "w") as f:
    json.dump({"format": 1, "entries": entries}, f)
PY
    "$build/brick-isles" --profile "$profile" --screenshot "$out/$name.png" "$@"
    echo "wrote docs/screenshots/$name.png"
}

shot level-start --frames 90
# The shop's cards with 100 coins, before and after buying one level of run speed (40 coins).
shot_with shop-before "Currency0=100" --frames 90
shot_with shop-after "Currency0=60 RunSpeedlvl=1 RunSpeedPrice=50" --frames 90
# Just after the start, the character by its own castle: the far castle is framed below the
# level badge and its bar.
shot play-start --autopilot --frames 150
shot autopilot-play --autopilot --frames 560
# The autopilot in the player's seat carrying a stack of about twenty bricks, then throwing them
# into the enemy castle (bricks in flight, sparks, the camera shaken by the hits), then the win.
shot player-stack --autopilot --frames 460
shot castle-hit --autopilot --frames 1930
# The win panel whole, the reward on it and the coins at the counter: the last frame before the
# autopilot's session presses Next level.
shot win-panel --autopilot --frames 2106
# A knock-down: the autopilot keeps away from rivals, so one is sent into the player's character
# once a rival carries enough bricks (the game logs the frame of the knock-down: 1317 here); the
# picture is taken during the shake.
shot knock-down --autopilot --stage-knockdown 300 --frames 1332
# A level of four islands on its start screen, the upgrade shop beside the arena, then in play.
shot multi-island --start-level 8 --frames 90
shot multi-island-play --start-level 8 --autopilot --frames 460
# A tall screen: the shop's cards in a row along the bottom, the arena framed above the hint.
shot portrait-start --size 720x1280 --frames 90
shot portrait-multi-island --size 720x1280 --start-level 8 --frames 90
# The settings panel with the sound switched off: a real window under a virtual display, Escape
# pressed and the sound toggle clicked as a player would (needs xvfb-run and xdotool).
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
    rm -rf "${profile:?}"/*
    SDL_VIDEODRIVER= xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
        SDL_VIDEODRIVER=x11 "$1/brick-isles" --profile "$3" --size 1280x720 --frames 420 --screenshot "$2" >/dev/null &
        pid=$!
        win=""
        for i in $(seq 1 50); do
            win=$(xdotool search --name "Brick" 2>/dev/null | head -1)
            [ -n "$win" ] && break
            sleep 0.2
        done
        sleep 2.5
        xdotool windowfocus --sync "$win" 2>/dev/null
        xdotool key --window "$win" Escape
        sleep 1.2
        xdotool mousemove --window "$win" 760 240 click 1  # the sound toggle
        wait $pid' _ "$build" "$out/settings-toggles.png" "$profile"
    echo "wrote docs/screenshots/settings-toggles.png"
else
    echo "skipped docs/screenshots/settings-toggles.png (needs xvfb-run and xdotool)"
fi
# The second game on the framework: its scripted player on the third level, among the mines.
rm -rf "${profile:?}"/*
"$build/coin-dash" --profile "$profile" --autopilot --start-level 3 --frames 420 --screenshot "$out/coin-dash.png" >/dev/null
echo "wrote docs/screenshots/coin-dash.png"
# The renderer's large test arena (about 400 bricks, 8 characters, the HUD).
# The bench writes one picture per run under a prefix; the README shows the test arena's.
BRICK_BENCH_SHOT="$profile/bench" "$build/bench/bench_render_bench" --benchmark_min_time=0.1 >/dev/null
cp "$profile/bench-arena.png" "$out/arena-benchmark.png"
echo "wrote docs/screenshots/arena-benchmark.png"
