#!/usr/bin/env python3
"""Writes Coin Dash's levels: one scene per level, the build list and the level list asset.

    games/coin-dash/scripts/gen_levels.py [CONTENT_DIR]

Each level is a walled floor with the ball in the middle, coins laid out in a pattern and, from
the third level on, mines (some of them gliding to and fro). The files are committed; run this
again after changing a level below. Same script, same bytes.
"""
import json
import math
import os
import sys

# name, half size (x, z), coin layout, coins to win, time limit (0: none), win bonus, mines
# Mines are (x, z, travel x, travel z, period); a travel of zero stays put.
LEVELS = [
    dict(name="FirstRoll", half=(7, 7), coins=("ring", 8, 4.0), goal=8, limit=0, bonus=5, mines=[]),
    dict(name="TwoRows", half=(9, 7), coins=("rows", 12, 3.0), goal=10, limit=45, bonus=8, mines=[]),
    dict(name="Minefield", half=(9, 9), coins=("grid", 16, 3.4), goal=12, limit=50, bonus=10,
         mines=[(-3.4, 0, 0, 0, 0), (3.4, 0, 0, 0, 0), (0, 3.4, 0, 0, 0), (0, -3.4, 0, 0, 0)]),
    dict(name="Patrol", half=(10, 9), coins=("rows", 18, 2.2), goal=13, limit=60, bonus=12,
         mines=[(-6, 0, 12, 0, 7), (-3, 5.5, 0, -11, 9), (6.5, -6.5, 0, 0, 0)]),
    dict(name="Spiral", half=(11, 11), coins=("spiral", 30, 8.5), goal=18, limit=75, bonus=15,
         mines=[(0, 3, 0, 0, 0), (-5, -5, 10, 0, 8), (5, 7.5, -10, 0, 10), (-8, 8, 0, 0, 0)]),
]


def coin_layout(kind, count, size):
    if kind == "ring":
        return [(size * math.sin(2 * math.pi * i / count), size * math.cos(2 * math.pi * i / count))
                for i in range(count)]
    if kind == "rows":
        per_row = count // 2
        xs = [(i - (per_row - 1) / 2) * size for i in range(per_row)]
        return [(x, z) for z in (-2.6, 2.6) for x in xs]
    if kind == "grid":
        side = int(round(math.sqrt(count)))
        return [((i - (side - 1) / 2) * size * 1.5, (j - (side - 1) / 2) * size * 1.5)
                for j in range(side) for i in range(side)]
    if kind == "spiral":
        out = []
        for i in range(count):
            a = i * 0.62 + 0.4
            r = 1.6 + size * i / count
            out.append((r * math.cos(a), r * math.sin(a)))
        return out
    raise ValueError(kind)


def r(v):
    return round(v, 3)


def near_mine_path(x, z, mines, keep):
    for mx, mz, tx, tz, _ in mines:
        # The closest point of the mine's way there and back.
        seg = tx * tx + tz * tz
        u = 0.0 if seg == 0 else max(0.0, min(1.0, ((x - mx) * tx + (z - mz) * tz) / seg))
        if math.hypot(x - (mx + u * tx), z - (mz + u * tz)) < keep:
            return True
    return False


def mesh(name, primitive, material, position, scale, shadows=True):
    renderer = {"type": "MeshRenderer", "materials": [{"asset": "materials/%s.asset.json" % material}]}
    if not shadows:
        renderer["shadowCastingMode"] = "Off"
    return {"name": name, "position": position, "scale": scale,
            "components": [{"type": "MeshFilter", "primitive": primitive}, renderer]}


def level_scene(index, level):
    hx, hz = level["half"]
    objects = [
        {"name": "Directional Light", "rotation": [55, -25, 0], "components": [{"type": "Light"}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 12.5, -9.5], "rotation": [52, 0, 0],
         "components": [
             {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0.55, 0.8, 0.95, 1.0],
              "fieldOfView": 55, "nearClipPlane": 0.3, "farClipPlane": 200},
             {"type": "ChaseCam", "lookAt": {"ref": "player"}, "moveTo": [{"ref": "player", "path": "CamAnchor"}],
              "chaseTime": 0.3}]},
        mesh("Floor", "Cube", "Floor", [0, -0.5, 0], [2 * hx, 1, 2 * hz]),
    ]
    # Stripes across the floor so that the roll reads as motion.
    for k in range(-hz + 2, hz - 1, 4):
        objects.append(mesh("Stripe", "Cube", "Stripe", [0, 0.005, k], [2 * hx, 0.01, 0.35], False))
    for name, pos, scale in [("WallNorth", [0, 0.5, hz + 0.25], [2 * hx + 1, 1, 0.5]),
                             ("WallSouth", [0, 0.5, -hz - 0.25], [2 * hx + 1, 1, 0.5]),
                             ("WallEast", [hx + 0.25, 0.5, 0], [0.5, 1, 2 * hz]),
                             ("WallWest", [-hx - 0.25, 0.5, 0], [0.5, 1, 2 * hz])]:
        objects.append(mesh(name, "Cube", "Wall", pos, scale))
    objects.append({"template": "templates/Ball.template.json", "id": "player", "position": [0, 0.5, 0],
                    "overrides": {"": {"components": {"Roller": {"halfExtent": [hx, hz]}}}}})
    kind, count, size = level["coins"]
    placed = 0
    for x, z in coin_layout(kind, count, size):
        # Coins stay clear of the walls, of the ball's start and of every mine's way.
        if abs(x) > hx - 1 or abs(z) > hz - 1 or math.hypot(x, z) < 1.5 or near_mine_path(x, z, level["mines"], 1.9):
            continue
        placed += 1
        objects.append({"template": "templates/Coin.template.json", "name": "Coin%02d" % placed,
                        "position": [r(x), 0.7, r(z)]})
    if placed < level["goal"]:
        raise SystemExit("%s: only %d coins placed for a goal of %d" % (level["name"], placed, level["goal"]))
    for i, (mx, mz, tx, tz, period) in enumerate(level["mines"]):
        mine = {"template": "templates/Mine.template.json", "name": "Mine%d" % (i + 1), "position": [mx, 0.6, mz]}
        if tx or tz:
            mine["overrides"] = {"": {"components": {"Mine": {"travel": [tx, 0, tz], "period": period}}}}
        objects.append(mine)
    rules = {"type": "CoinLevel", "coinsToWin": level["goal"], "timeLimit": level["limit"], "currencyId": 0,
             "winBonus": level["bonus"], "pickupRadius": 0.9, "player": {"ref": "player"}}
    if level["limit"]:
        # The clock: a bar on the far wall that shrinks as the time runs out.
        bar = mesh("ClockBar", "Cube", "Clock", [0, 1.1, hz + 0.25], [2 * hx, 0.3, 0.3], False)
        bar["id"] = "clockBar"
        objects.append(bar)
        rules["clockBar"] = {"ref": "clockBar"}
    objects.append({"name": "Rules", "components": [rules]})
    return {"objects": objects}


def dump(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content")
    os.makedirs(os.path.join(content, "scenes"), exist_ok=True)
    os.makedirs(os.path.join(content, "assets"), exist_ok=True)
    paths = []
    for i, level in enumerate(LEVELS):
        path = "scenes/Level%02d.scene.json" % (i + 1)
        dump(os.path.join(content, path), level_scene(i, level))
        paths.append(path)
    # The framework's scenes come from its content pack beneath this folder.
    dump(os.path.join(content, "build.json"),
         {"scenes": ["scenes/ManagerScene.scene.json", "scenes/LevelLoaderScene.scene.json",
                     "scenes/EmptyScene.scene.json"] + paths})
    dump(os.path.join(content, "assets", "LevelManager.asset.json"), {
        "type": "LevelManager", "levelType": "Scene", "levelPrefabs": [], "prefabLevelScene": {"scenePath": ""},
        "managerScene": {"scenePath": "scenes/ManagerScene.scene.json"},
        "scenes": [{"scenePath": p} for p in paths],
        "useManagerSceneLightingSettings": False, "isRandomAfterFinish": True, "loopStartIndex": 1})


if __name__ == "__main__":
    main()
