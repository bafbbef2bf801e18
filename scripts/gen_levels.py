#!/usr/bin/env python3
"""Writes the arena content of Brick Isles: team materials, arena templates and the level scenes.

Run from anywhere:  python3 scripts/gen_levels.py
Both this script and what it writes are checked in; edit the tables below, not the JSON.

Conventions the code relies on (tags, layers, first colliders) are kept in one place here:
  layer 0  ground (island floors, bridge decks) and solid props (castle bodies, lava)
  layer 2  every trigger volume, bricks and bridge steps, so the characters' floor rays
           (layers 0 and 4) see only the ground
  layer 4  water
  layer 9  the small solid box of every pooled brick: it touches the ground, the water bed and
           solid props, never characters (8), triggers (2) or other bricks, so a dropped brick
           lands on the island without tripping anyone (the bricks set this matrix themselves)

Decorations (windmills, banners, flags, buoys, the heal-pad sign, the background) carry no
colliders: they never block play or the floor rays.
"""

import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))

GROUND = 0
WATER = 4
TRIGGERS = 2
CHARACTERS = 8
LOOSE_BRICKS = 9

# ---- palette -------------------------------------------------------------------------------------
# Okabe-Ito colours: told apart under the common forms of colour blindness. Each team also has its
# own pattern (materials' "_Pattern") and shape (brick block, castle flag), so colour is never the
# only cue.


def hex_color(h, a=1.0):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)] + [a]


TEAMS = {
    # key: (UnitType, EnemyType, floor tag, colour, pattern, pool template, brick shape)
    "Player": dict(unit="Player", enemy="None", tag="IslandPlayer", color="#0072B2", pattern=0,
                   patternName="solid", brick="BrickPlayer", shape="box"),
    "Enemy1": dict(unit="Enemy", enemy="Enemy1", tag="IslandEnemy", color="#E69F00", pattern=1,
                   patternName="stripes", brick="BrickEnemy1", shape="puck"),
    "Enemy2": dict(unit="Enemy", enemy="Enemy2", tag="IslandE2", color="#009E73", pattern=2,
                   patternName="dots", brick="BrickEnemy2", shape="pebble"),
    "Enemy3": dict(unit="Enemy", enemy="Enemy3", tag="IslandE3", color="#CC79A7", pattern=3,
                   patternName="checks", brick="BrickEnemy3", shape="diamond"),
}
FALL_COLOR = hex_color("#7F7F7F")
POLE_PLAYER = "#0072B2"
POLE_ENEMY = "#D55E00"

FLOORS = {  # low-saturation floors, far from every team colour
    "FloorSand": "#E8DCC0",
    "FloorStone": "#CFCFC8",
    "FloorMoss": "#C3CDAF",
}


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=1, separators=(",", ": "))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + "\n")


def material(name, shader="Standard", colors=None, floats=None, queue=2000):
    data = {"type": "Material", "shader": shader, "renderQueue": queue, "enableInstancing": True,
            "floats": [{"name": k, "value": v} for k, v in (floats or {}).items()],
            "colors": [{"name": k, "value": v} for k, v in (colors or {}).items()]}
    write(f"materials/{name}.asset.json", data)
    return f"materials/{name}.asset.json"


def asset(path):
    return {"asset": path}


def ref(local, path=None):
    r = {"ref": local}
    if path:
        r["path"] = path
    return r


def write_materials():
    for key, t in TEAMS.items():
        c = hex_color(t["color"])
        lighter = [round(min(1.0, x * 0.55 + 0.45), 4) for x in c[:3]] + [1.0]
        pattern = {"_Pattern": t["pattern"], "_PatternScale": 4.0}
        material(f"Team{key}", colors={"_BaseColor": c, "_PatternColor": lighter}, floats=pattern)
        # The block fades from white to the team colour; the material starts at the team colour.
        material(f"Brick{key}", colors={"_BaseColor": c, "_PatternColor": lighter},
                 floats={"_Pattern": t["pattern"], "_PatternScale": 2.0})
        material(f"Castle{key}", shader="CastleFill",
                 colors={"_BaseColor": c, "_PatternColor": lighter, "_EmptyColor": hex_color("#3C3C3C")},
                 floats={"_FillAmount": 1.0, "_Pattern": t["pattern"], "_PatternScale": 3.0})
        material(f"Rim{key}", colors={"_BaseColor": [round(x * 0.8, 4) for x in c[:3]] + [1.0],
                                       "_PatternColor": lighter}, floats=pattern)
    for name, h in FLOORS.items():
        material(name, colors={"_BaseColor": hex_color(h)})
    material("BridgePole", shader="BridgePole",
             colors={"_PlayerColor": hex_color(POLE_PLAYER), "_EnemyColor": hex_color(POLE_ENEMY),
                     "_BaseColor": hex_color("#F2F2F2")},
             floats={"_PlayerAmount": 0.0, "_EnemyAmount": 1.0})
    material("BridgeDeck", colors={"_BaseColor": hex_color("#8C6B4A")})
    material("BridgeStep", colors={"_BaseColor": hex_color("#B5A58F")})
    material("Water", shader="Water", colors={"_BaseColor": hex_color("#2F5D7C"),
                                               "_DeepColor": hex_color("#1B3347")})
    material("Ruins", colors={"_BaseColor": hex_color("#6E6A64")})
    material("Stone", colors={"_BaseColor": hex_color("#9A968F")})
    material("HealPad", colors={"_BaseColor": hex_color("#F2F2F2"), "_PatternColor": hex_color("#009E73")},
             floats={"_Pattern": 4, "_PatternScale": 1.0})  # 4: a plus sign
    material("Lava", colors={"_BaseColor": hex_color("#D55E00"), "_PatternColor": hex_color("#F0E442")},
             floats={"_Pattern": 5, "_PatternScale": 3.0})  # 5: zigzag, so lava never reads as a team
    write("assets/EnvorimentScriptable.asset.json",
          {"type": "EnvorimentScriptable", "_floorMats": [asset(f"materials/{n}.asset.json") for n in FLOORS]})
    write_effect_materials()


# ---- effects: background palettes, decoration materials, sprites --------------------------------------
# Background gradients stay pale and greyish so that no team colour ever sits on a look-alike sky;
# each entry pairs a top with a lighter bottom, so the gradient reads by brightness alone.

PALETTES = {
    # name: list of (block colour, top, bottom)
    "SkyPalette": [("#D9D4C7", "#9FBCD6", "#E6EEF4"),   # clear morning
                   ("#CFCBC4", "#AFC3CF", "#EFE8DA"),   # warm haze at the horizon
                   ("#D6D2DA", "#B4B6D1", "#ECEAF2"),   # lilac overcast
                   ("#C9D0CC", "#A3C1BD", "#E4EFEC")],  # sea mist
    "DuskPalette": [("#CDBFB8", "#4F4A63", "#D9C2B0"),  # ember dusk over the lava fields
                    ("#C7C0C8", "#5A5570", "#D6C6CC"),
                    ("#C4C0B6", "#4A5566", "#CFC8B8")],
}

BACKGROUND = {  # level -> (palette, how fast the shown gradient follows its target)
    "Level04": ("DuskPalette", 0.6), "Level06": ("DuskPalette", 0.6), "Level10": ("DuskPalette", 0.6),
    "Level12": ("DuskPalette", 0.6), "Level17": ("DuskPalette", 0.6), "Level19": ("DuskPalette", 0.6),
}
DEFAULT_BACKGROUND = ("SkyPalette", 0.8)


def palette_path(name):
    return f"assets/effects/{name}.asset.json"


def sprite_path(name):
    return f"assets/effects/{name}.asset.json"


def write_effect_materials():
    for name, entries in PALETTES.items():
        write(palette_path(name), {"type": "ColorPalette", "colors": [
            {"blockColor": hex_color(b), "TopColor": hex_color(t), "BottomColor": hex_color(bt)}
            for b, t, bt in entries]})
        first = entries[0]
        # The renderer draws a material with these two colours as the screen's gradient; the
        # level's ColorController drives them from the palette.
        material(f"effects/Background{name[:-len('Palette')]}", shader="BackgroundGradient", queue=1000,
                 colors={"_TopColor": hex_color(first[1]), "_BottomColor": hex_color(first[2])})
    material("effects/Glint", shader="Unlit", queue=3000, colors={"_BaseColor": [1.0, 1.0, 1.0, 0.65]})
    material("effects/Windmill", colors={"_BaseColor": hex_color("#EDE6D6")})
    material("effects/Wood", colors={"_BaseColor": hex_color("#7A5C3E")})
    material("effects/Buoy", colors={"_BaseColor": hex_color("#F2F2F2"), "_PatternColor": hex_color("#3C3C3C")},
             floats={"_Pattern": 1, "_PatternScale": 2.0})  # white with dark bands: no team colour
    # Built-in shapes of the renderer, one unit across.
    write(sprite_path("RingSprite"), {"type": "Sprite", "texture": "builtin/ring", "rect": [0, 0, 128, 128],
                                      "pixelsPerUnit": 128.0})
    write(sprite_path("ScorchSprite"), {"type": "Sprite", "texture": "builtin/circle", "rect": [0, 0, 128, 128],
                                        "pixelsPerUnit": 128.0})


def background_object(level_name):
    palette, speed = BACKGROUND.get(level_name, DEFAULT_BACKGROUND)
    mat = mat_path(f"effects/Background{palette[:-len('Palette')]}")
    return obj("Background", pos=[0, -60, 0], comps=[
        {"type": "MeshFilter", "primitive": "Quad"},
        {"type": "MeshRenderer", "materials": [asset(mat)], "shadowCastingMode": "Off", "receiveShadows": False},
        {"type": "ColorController", "colorPalette": asset(palette_path(palette)), "delta": 0.02,
         "backgroundMat": asset(mat), "bgTransitionSpeed": speed},
    ])


# Curves are [time, value, inTangent, outTangent] keys.
EASE_IN_OUT = [[0, 0, 0, 0], [1, 1, 0, 0]]
SWING = [[0, 0, 0, 0], [0.5, 1, 0, 0], [1, 0, 0, 0]]  # there and back: no jump at the cycle end


def windmill(pos, speed):
    blades = [obj(f"Blade{i}", rot=[0, 0, 90 * i], children=[
        obj("Sail", pos=[0, 0.75, 0], scale=[0.28, 1.4, 0.04], comps=mesh("Cube", mat_path("effects/Windmill")))])
        for i in range(4)]
    return obj("Windmill", pos=pos, children=[
        obj("Post", pos=[0, 1.3, 0], scale=[0.3, 1.3, 0.3], comps=mesh("Cylinder", mat_path("effects/Wood"))),
        obj("Rotor", pos=[0, 2.7, -0.25], comps=[{"type": "SimpleRotator", "rotationSpeed": [0, 0, speed]}],
            children=[obj("Hub", scale=[0.25, 0.25, 0.25], comps=mesh("Sphere", mat_path("effects/Wood")))] + blades),
    ])


def banner(name, pos, key, offset):
    return obj(name, pos=pos, comps=[
        {"type": "RotateAnimation", "speed": 0.35, "offset": offset, "from": [0, 0, -14], "to": [0, 0, 14],
         "ease": SWING},
    ], children=[
        obj("Staff", pos=[0.35, 0, 0], rot=[0, 0, 90], scale=[0.05, 0.4, 0.05], comps=mesh("Cylinder", mat_path("Stone"))),
        obj("Cloth", pos=[0.35, -0.35, 0], scale=[0.55, 0.65, 0.04], comps=mesh("Cube", mat_path(f"Team{key}"))),
    ])


def buoy(name, pos, speed):
    return obj(name, pos=pos, children=[
        obj("Float", pos=[0, -0.3, 0], comps=[
            {"type": "SineMoveAnimation", "speed": speed, "startPos": [0, -0.32, 0], "endPos": [0, -0.08, 0],
             "ease": EASE_IN_OUT}], children=[
            obj("Body", scale=[0.6, 0.5, 0.6], comps=mesh("Sphere", mat_path("effects/Buoy"))),
            obj("Mast", pos=[0, 0.5, 0], scale=[0.06, 0.35, 0.06], comps=mesh("Cylinder", mat_path("Stone"))),
        ]),
    ])


# ---- animation state machines ----------------------------------------------------------------------


def controller(name, params, states, transitions, any_state=()):
    layer = {"name": "Base Layer", "defaultState": states[0][0], "states": []}
    for sname, length, loop in states:
        layer["states"].append({"name": sname, "length": length, "loop": loop,
                                "transitions": [t for (src, t) in transitions if src == sname]})
    layer["anyStateTransitions"] = list(any_state)
    write(f"templates/arena/anim/{name}.asset.json",
          {"type": "AnimatorController", "parameters": params, "layers": [layer]})
    return f"templates/arena/anim/{name}.asset.json"


def write_controllers():
    controller("Castle", [{"name": "Damage", "type": "Trigger"}], [("Idle", 1.0, True), ("Hit", 0.25, False)],
               [("Hit", {"destination": "Idle", "hasExitTime": True, "exitTime": 1.0})],
               any_state=[{"destination": "Hit", "conditions": [{"parameter": "Damage", "mode": "If"}],
                           "canTransitionToSelf": True}])
    controller("HealPad", [{"name": "In", "type": "Bool"}], [("Out", 1.0, True), ("In", 1.0, True)],
               [("Out", {"destination": "In", "conditions": [{"parameter": "In", "mode": "If"}]}),
                ("In", {"destination": "Out", "conditions": [{"parameter": "In", "mode": "IfNot"}]})])
    controller("HealBar", [{"name": "Active", "type": "Bool"}], [("Idle", 1.0, True), ("Filling", 1.0, True)],
               [("Idle", {"destination": "Filling", "conditions": [{"parameter": "Active", "mode": "If"}]}),
                ("Filling", {"destination": "Idle", "conditions": [{"parameter": "Active", "mode": "IfNot"}]})])
    controller("BrickBlock", [{"name": "Play", "type": "Trigger"}], [("Idle", 1.0, True), ("Placed", 0.3, False)],
               [("Placed", {"destination": "Idle", "hasExitTime": True, "exitTime": 1.0})],
               any_state=[{"destination": "Placed", "conditions": [{"parameter": "Play", "mode": "If"}],
                           "canTransitionToSelf": True}])


# ---- object helpers --------------------------------------------------------------------------------


def obj(name, pos=None, rot=None, scale=None, tag=None, layer=None, comps=None, children=None, id=None,
        active=None):
    o = {}
    if id:
        o["id"] = id
    o["name"] = name
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [round(v, 4) for v in pos]
    if rot is not None:
        o["rotation"] = [round(v, 4) for v in rot]
    if scale is not None:
        o["scale"] = [round(v, 4) for v in scale]
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(primitive, mat, shadows=True):
    r = {"type": "MeshRenderer", "materials": [asset(mat)]}
    if not shadows:
        r["shadowCastingMode"] = "Off"
    return [{"type": "MeshFilter", "primitive": primitive}, r]


def box(size, center=None, trigger=False, id=None):
    c = {"type": "BoxCollider", "size": [round(v, 4) for v in size]}
    if id:
        c["id"] = id
    if center:
        c["center"] = [round(v, 4) for v in center]
    if trigger:
        c["isTrigger"] = True
    return c


def mat_path(name):
    return f"materials/{name}.asset.json"


# ---- bricks (pool templates) -------------------------------------------------------------------------

BRICK_BLOCKS = {  # a different silhouette per team, visible in stacks and on bridges
    "box": dict(primitive="Cube", scale=[0.6, 0.3, 0.4], rot=[0, 0, 0]),
    "puck": dict(primitive="Cylinder", scale=[0.5, 0.15, 0.5], rot=[0, 0, 0]),
    "pebble": dict(primitive="Sphere", scale=[0.62, 0.3, 0.44], rot=[0, 0, 0]),
    "diamond": dict(primitive="Cube", scale=[0.38, 0.3, 0.38], rot=[0, 45, 0]),
}


# A dropped brick lies on the island: its solid box meets the ground but never a character, a
# trigger volume (holders, castles, bridge steps) or another brick. Any brick that wakes sets the
# matrix, so it holds wherever the pool is used, before a brick can fall.
LOOSE_BRICK_IGNORES = [(LOOSE_BRICKS, CHARACTERS), (LOOSE_BRICKS, TRIGGERS), (LOOSE_BRICKS, LOOSE_BRICKS)]
LOOSE_BRICK_BOX = [0.5, 0.26, 0.36]


def write_bricks():
    for key, t in TEAMS.items():
        b = BRICK_BLOCKS[t["shape"]]
        root = obj(t["brick"], tag="Collectable", layer=TRIGGERS, comps=[
            {"type": "PoolElement"},
            {"type": "Rigidbody", "id": "body", "mass": 1.0, "drag": 1.0, "angularDrag": 1.0, "isKinematic": True,
             "useGravity": True},
            # The backpack and the castle effects meet bricks through this trigger.
            box([0.6, 0.3, 0.4], trigger=True),
            {"type": "CollectableController", "collecableType": t["unit"], "rb": ref("body"),
             "_enemyType": t["enemy"]},
            {"type": "LayerCollisionSettings",
             "ignoredPairs": [{"layer1": a, "layer2": c} for a, c in LOOSE_BRICK_IGNORES]},
        ], children=[
            obj("Block", rot=b["rot"], scale=b["scale"], layer=TRIGGERS, comps=mesh(b["primitive"], mat_path(f"Brick{key}"))
                + [{"type": "Animator", "controller": asset("templates/arena/anim/BrickBlock.asset.json")},
                   {"type": "ColorChanger", "mainColor": hex_color(t["color"]), "fallColor": FALL_COLOR,
                    "_meshRenderer": ref("blockRenderer"), "Type": t["unit"]}]),
            # Child 0 stays the block: the brick finds its colour fader there.
            obj("Solid", layer=LOOSE_BRICKS, comps=[box(LOOSE_BRICK_BOX)]),
        ])
        # The renderer needs an id for the colour fader.
        root["children"][0]["components"][1]["id"] = "blockRenderer"
        # Copies are named after their pools.
        root["name"] = {"Player": "BrickPlayer", "Enemy1": "BrickEnemy", "Enemy2": "BrickEnemy1",
                        "Enemy3": "BricklEnemy2"}[key]
        write(f"templates/pool/{t['brick']}.template.json", {"root": root})


# ---- arena templates ---------------------------------------------------------------------------------

HOLDER_SPACING = 1.2
ISLAND_SIZES = {  # grid width x height, island half width
    "Small": dict(w=4, h=4, hx=6.0),
    "Large": dict(w=6, h=5, hx=7.5),
}


def holder_template(key):
    return f"templates/arena/BrickHolder{key}.template.json"


def write_holders():
    for key, t in TEAMS.items():
        write(holder_template(key), {"root": obj(f"BrickHolder{key}", tag="Collectable", layer=TRIGGERS, comps=[
            box([0.9, 1.0, 0.9], center=[0, 0.5, 0], trigger=True),
            {"type": "CollectableHolder", "collecableType": t["unit"], "enemyType": t["enemy"]},
        ])})


def island_dims(size):
    s = ISLAND_SIZES[size]
    depth = 7.0 + (s["h"] - 1) * HOLDER_SPACING + 3.5
    return s["hx"], depth / 2.0


def castle(key, hz, hx):
    t = TEAMS[key]
    zc = -hz + 3.0
    flag = {
        "Player": obj("Flag", pos=[0.75, 0.6, 0], scale=[1.5, 1.0, 0.08], comps=mesh("Cube", mat_path(f"Team{key}"))),
        "Enemy1": obj("Flag", pos=[0, 0.4, 0], scale=[1.0, 1.0, 1.0], comps=mesh("Sphere", mat_path(f"Team{key}"))),
        "Enemy2": obj("Flag", pos=[0, 0.5, 0], scale=[1.2, 0.08, 1.2], comps=mesh("Cylinder", mat_path(f"Team{key}"))),
        "Enemy3": obj("Flag", pos=[0, 0.6, 0], rot=[0, 0, 45], scale=[0.85, 0.85, 0.08],
                      comps=mesh("Cube", mat_path(f"Team{key}"))),
    }[key]
    children = [
        obj("Body", id="body", pos=[0, -0.25, 0], scale=[3.0, 2.5, 2.5],
            comps=mesh("Cube", mat_path(f"Castle{key}")) + [box([1, 1, 1])]),
        obj("TowerL", pos=[-1.5, 0.0, -1.1], scale=[0.9, 1.5, 0.9], comps=mesh("Cylinder", mat_path(f"Rim{key}"))),
        obj("TowerR", pos=[1.5, 0.0, -1.1], scale=[0.9, 1.5, 0.9], comps=mesh("Cylinder", mat_path(f"Rim{key}"))),
        obj("FlagPole", pos=[0, 1.0, -1.1], children=[
            obj("Pole", pos=[0, 0.6, 0], scale=[0.08, 0.6, 0.08], comps=mesh("Cylinder", mat_path("Stone"))),
            # The team's flag shape turns slowly, so it reads from every side.
            obj("Top", pos=[0, 1.2, 0], comps=[{"type": "SimpleRotator", "rotationSpeed": [0, 45, 0]}],
                children=[flag]),
        ]),
        banner("BannerL", [-1.85, 1.9, -1.1], key, 0.0),
        banner("BannerR", [1.15, 1.9, -1.1], key, 0.9),
        obj("CastleFX", tag="CastleFX", layer=TRIGGERS, comps=[box([1.6, 1.6, 1.6], trigger=True)]),
        # Sparks and chips where a brick strikes; the castle emits them on each felt hit.
        obj("HitFX", pos=[0, 0.7, 0], comps=[
            {"type": "ParticleSystem", "id": "hitFx", "duration": 1.0, "looping": False, "playOnAwake": False,
             "startLifetime": 0.55, "startSpeed": 5.0, "startSize": 0.3, "startColor": hex_color("#FFDB73"),
             "gravityModifier": 1.2, "maxParticles": 48, "rateOverTime": 0, "shapeRadius": 0.9,
             "simulationSpace": "World", "stopAction": "None"}]),
        obj("HPText", pos=[0, 3.4, 0], comps=[{"type": "Text", "id": "hp", "text": "0", "fontSize": 48,
                                                 "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}]),
        obj("Ring", id="ring", pos=[0, -1.45, 0], rot=[90, 0, 0], scale=[5.5, 5.5, 1],
            comps=[{"type": "SpriteRenderer", "id": "ringSprite", "sprite": asset(sprite_path("RingSprite")),
                    "color": [1, 1, 1, 1]}]),
        obj("Ruins", id="ruins", active=False, pos=[0, -1.5, 0], children=[
            obj("Rubble0", pos=[-0.8, 0.2, 0.3], rot=[0, 20, 8], scale=[1.2, 0.4, 0.9], comps=mesh("Cube", mat_path("Ruins"))),
            obj("Rubble1", pos=[0.7, 0.25, -0.4], rot=[5, -30, 0], scale=[1.0, 0.5, 1.1], comps=mesh("Cube", mat_path("Ruins"))),
            obj("Rubble2", pos=[0.1, 0.15, 0.9], rot=[0, 60, -6], scale=[0.8, 0.3, 0.6], comps=mesh("Cube", mat_path("Ruins"))),
            obj("Banner", pos=[0, 0.1, 0], scale=[1.0, 0.08, 1.0], comps=mesh("Cylinder", mat_path(f"Team{key}"))),
            # The fall raises dust; the scorch mark shows once it has cleared.
            obj("Dust", pos=[0, 0.4, 0], comps=[
                {"type": "ParticleSystem", "duration": 1.2, "looping": False, "playOnAwake": True,
                 "startLifetime": 1.4, "startSpeed": 2.5, "startSize": 0.5, "startColor": hex_color("#8C8680", 0.8),
                 "gravityModifier": -0.05, "maxParticles": 60, "rateOverTime": 0,
                 "bursts": [{"time": 0, "count": 40}], "shapeRadius": 1.2, "simulationSpace": "World",
                 "stopAction": "None"},
                {"type": "ParticleSystemController", "spriteRenderer": ref("scorch")}]),
            obj("Scorch", pos=[0, 0.07, 0], rot=[90, 0, 0], scale=[4.2, 4.2, 1], comps=[
                {"type": "SpriteRenderer", "id": "scorch", "enabled": False, "sprite": asset(sprite_path("ScorchSprite")),
                 "color": hex_color("#2B2927", 0.7)}]),
        ]),
    ]
    comps = [
        box([5.0, 3.0, 5.0], trigger=True),
        {"type": "Animator", "id": "castleAnim", "controller": asset("templates/arena/anim/Castle.asset.json")},
        {"type": "CastleController", "CastleHP": 20, "HPText": ref("hp"), "castleType": t["unit"],
         "enemyType": t["enemy"], "anim": ref("castleAnim"), "tower": ref("body"),
         "castleMesh": ref("body"), "CastleCrash": ref("ruins"), "activateRing": ref("ringSprite"),
         "collectableSpawner": ref("grid"), "hitFX": ref("hitFx")},
    ]
    return obj("Castle", id="castle", tag="Castle", layer=TRIGGERS, pos=[0, 1.5, zc], comps=comps,
               children=children), zc


def heal_pad(x, z):
    return obj("HealPad", tag="HealButton", layer=TRIGGERS, pos=[x, 0, z], comps=[
        box([1.6, 1.0, 1.6], center=[0, 0.5, 0], trigger=True),
        {"type": "Animator", "id": "padAnim", "controller": asset("templates/arena/anim/HealPad.asset.json")},
        {"type": "ButtonController", "attachedCastle": ref("castle"), "Anim": ref("padAnim"),
         "Heal": ref("healFx"), "HealBar": ref("barAnim")},
    ], children=[
        obj("Pad", pos=[0, 0.03, 0], scale=[1.5, 0.03, 1.5], comps=mesh("Cylinder", mat_path("HealPad"), False)),
        obj("HealFX", pos=[0, 0.5, 0], comps=[
            {"type": "ParticleSystem", "id": "healFx", "duration": 1.0, "looping": True, "playOnAwake": False,
             "startLifetime": 0.8, "startSpeed": 1.5, "startSize": 0.2, "startColor": hex_color("#009E73"),
             "gravityModifier": -0.2, "maxParticles": 48, "rateOverTime": 24, "shapeRadius": 0.6,
             "simulationSpace": "World", "stopAction": "None"}]),
        obj("HealBar", pos=[0, 1.6, 0], comps=[
            {"type": "Animator", "id": "barAnim", "controller": asset("templates/arena/anim/HealBar.asset.json")}]),
        heal_sign(),
    ])


def heal_sign():
    # A board with the heal pad's plus, swept by a glint so the pad catches the eye.
    return obj("Sign", pos=[1.05, 0, -0.2], comps=[
        {"type": "SpriteGlow", "Glow": ref("glint"), "StartPos": ref("glintFrom"), "FinPos": ref("glintTo")},
    ], children=[
        obj("Post", pos=[0, 0.55, 0], scale=[0.08, 0.55, 0.08], comps=mesh("Cylinder", mat_path("Stone"))),
        obj("Board", pos=[0, 1.35, 0], scale=[0.8, 0.6, 0.06], comps=mesh("Cube", mat_path("HealPad"))),
        obj("GlintFrom", id="glintFrom", pos=[-0.32, 1.35, -0.05]),
        obj("GlintTo", id="glintTo", pos=[0.32, 1.35, -0.05]),
        obj("Glint", id="glint", pos=[-0.32, 1.35, -0.05], rot=[0, 0, 20], scale=[0.1, 0.62, 1],
            comps=mesh("Quad", mat_path("effects/Glint"), False)),
    ])


def island_template(key, size):
    t = TEAMS[key]
    s = ISLAND_SIZES[size]
    hx, hz = island_dims(size)
    castle_obj, zc = castle(key, hz, hx)
    grid_z = -hz + 7.0 + (s["h"] - 1) * HOLDER_SPACING / 2.0
    holders = []
    ids = []
    d = HOLDER_SPACING
    for i in range(s["h"]):
        for j in range(s["w"]):
            # The same placement as the spawner's own grid builder, relative to the spawner.
            x = -d * (s["w"] - 1) / 2.0 + j * d
            z = d * (s["h"] - 1) / 2.0 - i * d
            hid = f"h{i}_{j}"
            ids.append(hid)
            holders.append({"template": holder_template(key), "id": hid, "name": f"Holder{i}_{j}",
                            "position": [round(x, 4), 0, round(z, 4)]})
    spawn_z = grid_z + d * (s["h"] - 1) / 2.0 + 1.2
    grid = obj("Grid", id="grid", pos=[0, 0, grid_z], comps=[
        {"type": "CollectableSpawner", "cubePrefab": {"template": holder_template(key)}, "gridWidth": s["w"],
         "gridHeight": s["h"], "cubeDistance": d, "_holders": [ref(h) for h in ids]}], children=holders)
    children = [
        obj("Floor", id="floor", tag=t["tag"], layer=GROUND, pos=[0, -0.5, 0], scale=[2 * hx, 1, 2 * hz],
            comps=mesh("Cube", mat_path("FloorSand")) + [box([1, 1, 1])]),
        obj("Rim", pos=[0, -0.62, 0], scale=[2 * hx + 0.7, 1, 2 * hz + 0.7], comps=mesh("Cube", mat_path(f"Rim{key}"), False)),
        grid,
        castle_obj,
        obj("TowerPoint", pos=[0, 0, zc + 2.0]),
        obj("SpawnPoint", pos=[0, 0, spawn_z]),
        obj("Home", pos=[0, 0, -hz - 12.0]),
        # Back corner, clear of the castle, the grid and the heal pad.
        windmill([-(hx - 1.2), 0, -hz + 1.2], 70 if key == "Player" else 55),
    ]
    if key == "Player":
        children.append(heal_pad(min(3.8, hx - 1.6), zc + 0.4))
        # Beside the player's own spawn point, for a companion.
        children.append(obj("CompanionSpawnPoint", pos=[1.6, 0, spawn_z]))
    write(f"templates/arena/Island{key}{size}.template.json",
          {"root": obj(f"Island{key}", children=children)})


STEP_PITCH = 1.0
STEP_WIDTH = 2.6
SLOTS = (-0.8, 0.0, 0.8)


def bridge_template(steps):
    steps_objs = []
    step_ids = []
    for i in range(steps):
        z = (i + 0.5) * STEP_PITCH
        slots = []
        holder_records = []
        for k, x in enumerate(SLOTS):
            slots.append(obj(f"Slot{k}", id=f"s{i}_{k}", pos=[x, 0.15, 0], children=[obj("Brick")]))
            holder_records.append({"brickPos": ref(f"s{i}_{k}")})
        sid = f"step{i}"
        step_ids.append(sid)
        steps_objs.append(obj(f"Step{i:02d}", id=sid, tag="Bridge", layer=TRIGGERS, pos=[0, 0, z], comps=[
            # The solid box comes first: the arena switches collisions on a step's first collider.
            box([STEP_WIDTH, 1.5, 0.5 * STEP_PITCH], center=[0, 0.75, 0]),
            box([STEP_WIDTH, 1.5, 1.0 * STEP_PITCH], center=[0, 0.75, 0], trigger=True),
            {"type": "BrickPlacer", "brickHolder": holder_records},
            {"type": "CollisionIgnore"},
        ], children=[obj("Plate", pos=[0, 0.02, 0], scale=[STEP_WIDTH, 0.04, 0.9 * STEP_PITCH],
                         comps=mesh("Cube", mat_path("BridgeStep"), False))] + slots))
    length = steps * STEP_PITCH
    children = [
        obj("Enterence", id="enter", pos=[0, 0, -1.5]),
        obj("Exit", id="exit", pos=[0, 0, length + 1.5]),
        obj("Deck", layer=GROUND, pos=[0, -0.2, length / 2.0], scale=[STEP_WIDTH + 0.4, 0.4, length + 2.0],
            comps=mesh("Cube", mat_path("BridgeDeck")) + [box([1, 1, 1])]),
        obj("Steps", children=steps_objs),
        obj("PoleEnterence", id="pole0", pos=[-(STEP_WIDTH / 2 + 0.35), 1.0, -0.4], scale=[0.3, 1.0, 0.3],
            comps=mesh("Cylinder", mat_path("BridgePole"))),
        obj("PoleExit", id="pole1", pos=[STEP_WIDTH / 2 + 0.35, 1.0, length + 0.4], scale=[0.3, 1.0, 0.3],
            comps=mesh("Cylinder", mat_path("BridgePole"))),
        obj("Area", id="area", tag="BridgeArea", layer=TRIGGERS, pos=[0, 0, length / 2.0], comps=[
            box([STEP_WIDTH + 2.0, 2.0, length + 5.0], center=[0, 1.0, 0], trigger=True),
            {"type": "AreaControl", "attachedBridge": ref("bridge"), "viewAngle": 0}]),
    ]
    root = obj(f"Bridge{steps:02d}", id="bridge", comps=[
        {"type": "BridgeControl", "Enterence": ref("enter"), "Exit": ref("exit"),
         "_placers": [ref(s) for s in step_ids], "poles": [ref("pole0"), ref("pole1")],
         "GateInfos": [{"EnemyTypes": "None", "EnterancePos": ref("enter"), "ExitPos": ref("exit")},
                       {"EnemyTypes": "Enemy1", "EnterancePos": ref("exit"), "ExitPos": ref("enter")}]}],
        children=children)
    write(f"templates/arena/Bridge{steps:02d}.template.json", {"root": root})


def write_water():
    write("templates/arena/Water.template.json", {"root": obj("Water", tag="Water", layer=WATER, comps=[
        # The splash: characters that fall in enter this volume.
        box([100, 2, 100], center=[0, -1.25, 0], trigger=True),
    ], children=[
        obj("Surface", pos=[0, -0.25, 0], scale=[10, 1, 10], comps=mesh("Plane", mat_path("Water"), False)),
        # Solid bed out of sight: catches the fallen and stops floor rays that skip triggers.
        obj("Bed", tag="Water", layer=WATER, pos=[0, -5, 0], comps=[box([100, 1, 100])]),
    ])})


def write_lava():
    write("templates/arena/Lava.template.json", {"root": obj("Lava", tag="Lava", pos=[0, 0.1, 0], comps=
        mesh("Cube", mat_path("Lava"), False) + [box([1, 1, 1])], scale=[1.8, 0.2, 1.8])})


# ---- levels ------------------------------------------------------------------------------------------

CHARACTER_TEMPLATES = os.path.join(ROOT, "templates", "characters")
CAMERA_TEMPLATES = os.path.join(ROOT, "templates", "camera")


def yaw_dir(yaw):
    r = math.radians(yaw)
    return math.sin(r), math.cos(r)


def rotate(yaw, x, z):
    # Local (x, z) of an object with this yaw to world offsets (Euler y, degrees).
    r = math.radians(yaw)
    return x * math.cos(r) + z * math.sin(r), -x * math.sin(r) + z * math.cos(r)


def exit_distance(size, yaw, dx, dz):
    # Distance from an island's centre to its edge along world direction (dx, dz).
    hx, hz = island_dims(size)
    r = math.radians(-yaw)
    lx = dx * math.cos(r) + dz * math.sin(r)
    lz = -dx * math.sin(r) + dz * math.cos(r)
    tx = hx / abs(lx) if abs(lx) > 1e-6 else float("inf")
    tz = hz / abs(lz) if abs(lz) > 1e-6 else float("inf")
    return min(tx, tz)


class Level:
    def __init__(self, name, multi):
        self.name = name
        self.multi = multi
        self.islands = {}  # team -> dict(id, size, pos, yaw, hp)
        self.bridges = []  # dict(id, steps, pos, yaw, a, b, view)
        self.lava = []

    def island(self, team, size, pos, yaw, hp):
        self.islands[team] = dict(id=f"isl{team}", size=size, pos=pos, yaw=yaw, hp=hp)

    def point(self, team, child):
        return ref(self.islands[team]["id"], child)


def single_level(name, steps, offsets, size, hp_player, hp_enemy, lava=False):
    lv = Level(name, multi=False)
    hx, hz = island_dims(size)
    gap = steps * STEP_PITCH
    lv.island("Player", size, (0, -(gap / 2 + hz)), 0, hp_player)
    lv.island("Enemy1", size, (0, gap / 2 + hz), 180, hp_enemy)
    for n, x in enumerate(offsets):
        view = 0 if abs(x) < 0.5 else (-30 if x < 0 else 30)
        lv.bridges.append(dict(id=f"bridge{n}", steps=steps, pos=(x, -gap / 2), yaw=0, a="Player", b="Enemy1",
                               view=view))
    if lava:
        for team, (cx, cz) in ((t, lv.islands[t]["pos"]) for t in ("Player", "Enemy1")):
            sgn = 1 if team == "Player" else -1
            for side in (-1, 1):
                lv.lava.append((cx + side * (hx - 1.3), cz + sgn * 0.5))
    return lv


def multi_level(name, teams, layout, steps, size, hps, hub_size=None):
    """teams[0] is the player. layout 'ring' joins neighbours (all pairs for three islands);
    'star' joins the first island to every other one."""
    lv = Level(name, multi=True)
    n = len(teams)
    if layout == "ring":
        angles = [270 + 360.0 * i / n for i in range(n)]  # the player's island south, then anticlockwise
        pairs = [(i, (i + 1) % n) for i in range(n)]
        if n == 3:
            pairs = [(0, 1), (1, 2), (2, 0)]
        centre_hub = False
    else:
        angles = [None] + [90 + 360.0 * i / (n - 1) for i in range(n - 1)]
        pairs = [(0, i) for i in range(1, n)]
        centre_hub = True
    sizes = [hub_size or size if (centre_hub and i == 0) else size for i in range(n)]

    def place(radius):
        out = []
        for i in range(n):
            if centre_hub and i == 0:
                out.append(((0.0, 0.0), 0.0))
                continue
            a = math.radians(angles[i])
            p = (radius * math.cos(a), radius * math.sin(a))
            # Islands face the middle of the arena: their front (+z) points at the centre.
            yaw = math.degrees(math.atan2(-p[0], -p[1]))
            out.append((p, yaw))
        return out

    def gaps(radius):
        placed = place(radius)
        res = []
        for i, j in pairs:
            (pa, ya), (pb, yb) = placed[i], placed[j]
            dx, dz = pb[0] - pa[0], pb[1] - pa[1]
            dist = math.hypot(dx, dz)
            ux, uz = dx / dist, dz / dist
            ea = exit_distance(sizes[i], ya, ux, uz)
            eb = exit_distance(sizes[j], yb, -ux, -uz)
            res.append((dist - ea - eb, pa, ux, uz, ea))
        return res

    # The smallest radius at which every bridge spans exactly its gap.
    lo, hi = 1.0, 200.0
    for _ in range(80):
        mid = (lo + hi) / 2
        if min(g[0] for g in gaps(mid)) < steps * STEP_PITCH:
            lo = mid
        else:
            hi = mid
    radius = hi
    placed = place(radius)
    for i, team in enumerate(teams):
        (p, yaw) = placed[i]
        lv.island(team, sizes[i], p, yaw, hps[i])
    for k, ((i, j), (gap, pa, ux, uz, ea)) in enumerate(zip(pairs, gaps(radius))):
        start = (pa[0] + ux * ea, pa[1] + uz * ea)
        yaw = math.degrees(math.atan2(ux, uz))
        # Extra span beyond the steps (only where gaps differ) is taken up by the deck's landings.
        lv.bridges.append(dict(id=f"bridge{k}", steps=steps, pos=start, yaw=yaw, a=teams[i], b=teams[j],
                               view=0))
    return lv


# The bigger levels give the player a computer helper on its own team.
COMPANION_LEVELS = {"Level03", "Level06", "Level08", "Level12", "Level15", "Level18", "Level20"}
MAX_BUOYS = 6


def to_local(isl, x, z):
    # World (x, z) into an island's own frame.
    dx, dz = x - isl["pos"][0], z - isl["pos"][1]
    return rotate(-isl["yaw"], dx, dz)


def segment_distance(px, pz, ax, az, bx, bz):
    vx, vz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((px - ax) * vx + (pz - az) * vz) / (vx * vx + vz * vz)))
    return math.hypot(px - (ax + t * vx), pz - (az + t * vz))


def buoy_points(lv):
    """Water points off the island sides, clear of every island and bridge, a few units apart."""
    out = []
    for isl in lv.islands.values():
        hx, hz = island_dims(isl["size"])
        for lx, lz in ((-(hx + 2.6), hz * 0.45), (hx + 2.6, -hz * 0.45), (-(hx + 2.6), -hz * 0.5),
                       (hx + 2.6, hz * 0.5)):
            ox, oz = rotate(isl["yaw"], lx, lz)
            x, z = isl["pos"][0] + ox, isl["pos"][1] + oz
            clear = True
            for other in lv.islands.values():
                ohx, ohz = island_dims(other["size"])
                qx, qz = to_local(other, x, z)
                if abs(qx) < ohx + 1.8 and abs(qz) < ohz + 1.8:
                    clear = False
            for b in lv.bridges:
                ux, uz = yaw_dir(b["yaw"])
                ax, az = b["pos"][0] - ux * 1.5, b["pos"][1] - uz * 1.5
                span = b["steps"] * STEP_PITCH + 3.0
                if segment_distance(x, z, ax, az, ax + ux * span, az + uz * span) < STEP_WIDTH / 2 + 2.5:
                    clear = False
            if clear and all(math.hypot(x - px, z - pz) > 4.0 for px, pz in out):
                out.append((x, z))
    return out[:MAX_BUOYS]


def camera_and_characters_present():
    return os.path.isdir(CHARACTER_TEMPLATES), os.path.isdir(CAMERA_TEMPLATES)


def level_scene(lv):
    objects = [obj("Directional Light", rot=[50, -30, 0], comps=[{"type": "Light"}]), background_object(lv.name)]
    xs = [i["pos"][0] for i in lv.islands.values()]
    zs = [i["pos"][1] for i in lv.islands.values()]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    span = max(max(xs) - min(xs), max(zs) - min(zs)) + 80
    objects.append({"template": "templates/arena/Water.template.json", "id": "water", "name": "Water",
                    "position": [round(cx, 3), 0, round(cz, 3)], "overrides": {
                        "": {"components": {"BoxCollider": {"size": [span, 2, span]}}},
                        # The surface reaches far past the water volume: the gameplay camera looks
                        # out to the horizon, and a band of bare background there reads as a fault.
                        "Surface": {"scale": [round((span + 400) / 10, 3), 1, round((span + 400) / 10, 3)]},
                        "Bed": {"components": {"BoxCollider": {"size": [span, 1, span]}}}}})
    for team, isl in lv.islands.items():
        size = isl["size"]
        overrides = {"Castle": {"components": {"CastleController": {"CastleHP": isl["hp"]}}}}
        objects.append({"template": f"templates/arena/Island{team}{size}.template.json", "id": isl["id"],
                        "name": f"Island{team}", "position": [round(isl["pos"][0], 3), 0, round(isl["pos"][1], 3)],
                        "rotation": [0, round(isl["yaw"], 3), 0], "overrides": overrides})
    for n, (x, z) in enumerate(lv.lava):
        objects.append({"template": "templates/arena/Lava.template.json", "name": f"Lava{n}",
                        "position": [round(x, 3), 0.1, round(z, 3)]})
    objects.append(obj("Buoys", children=[buoy(f"Buoy{n}", [x, 0, z], 0.45 + 0.07 * (n % 3))
                                          for n, (x, z) in enumerate(buoy_points(lv))]))
    for b in lv.bridges:
        ta, tb = TEAMS[b["a"]], TEAMS[b["b"]]
        gates = [{"EnemyTypes": ta["enemy"], "EnterancePos": ref(b["id"], "Enterence"),
                  "ExitPos": ref(b["id"], "Exit"), "towerPos": lv.point(b["b"], "TowerPoint")},
                 {"EnemyTypes": tb["enemy"], "EnterancePos": ref(b["id"], "Exit"),
                  "ExitPos": ref(b["id"], "Enterence"), "towerPos": lv.point(b["a"], "TowerPoint")}]
        objects.append({"template": f"templates/arena/Bridge{b['steps']:02d}.template.json", "id": b["id"],
                        "name": f"Bridge{b['a']}{b['b']}" if lv.multi else f"Bridge{b['id'][-1]}",
                        "position": [round(b["pos"][0], 3), 0, round(b["pos"][1], 3)],
                        "rotation": [0, round(b["yaw"], 3), 0], "overrides": {
                            "": {"components": {"BridgeControl": {"GateInfos": gates}}},
                            "Area": {"components": {"AreaControl": {"viewAngle": b["view"]}}}}})
    chars = os.path.isdir(CHARACTER_TEMPLATES)
    if chars:
        for team, isl in lv.islands.items():
            cid = "player" if team == "Player" else f"ai{team}"
            sx, sz = isl["pos"]
            hx, hz = island_dims(isl["size"])
            s = ISLAND_SIZES[isl["size"]]
            grid_z = -hz + 7.0 + (s["h"] - 1) * HOLDER_SPACING / 2.0
            ox, oz = rotate(isl["yaw"], 0, grid_z + HOLDER_SPACING * (s["h"] - 1) / 2.0 + 1.2)
            ov = {"": {"components": {"RespawnController": {"SpawnPos": lv.point(team, "SpawnPoint")}}}}
            if team != "Player":
                ov[""]["components"]["AiMovement"] = {"_collectableSpawner": lv.point(team, "Grid")}
            objects.append({"template": f"templates/characters/{team}.template.json", "id": cid, "name": team,
                            "position": [round(sx + ox, 3), 0.14, round(sz + oz, 3)],
                            "rotation": [0, round(isl["yaw"], 3), 0], "overrides": ov})
            if team != "Player":
                # The castle's own character leaves play with it in multi-island levels.
                for o in objects:
                    if o.get("id") == isl["id"]:
                        o["overrides"]["Castle"]["components"]["CastleController"]["attachedAI"] = ref(cid)
        companion = chars and lv.name in COMPANION_LEVELS
        if companion:
            # Wired like the computer characters, on the player's island, grid and bridges.
            isl = lv.islands["Player"]
            hx, hz = island_dims(isl["size"])
            s = ISLAND_SIZES[isl["size"]]
            grid_z = -hz + 7.0 + (s["h"] - 1) * HOLDER_SPACING / 2.0
            ox, oz = rotate(isl["yaw"], 1.6, grid_z + HOLDER_SPACING * (s["h"] - 1) / 2.0 + 1.2)
            objects.append({"template": "templates/characters/Companion.template.json", "id": "companion",
                            "name": "Companion",
                            "position": [round(isl["pos"][0] + ox, 3), 0.14, round(isl["pos"][1] + oz, 3)],
                            "rotation": [0, round(isl["yaw"], 3), 0], "overrides": {"": {"components": {
                                "RespawnController": {"SpawnPos": lv.point("Player", "CompanionSpawnPoint")},
                                "AiMovement": {"_collectableSpawner": lv.point("Player", "Grid")}}}}})
    manager = {"type": "IngameManager",
               "_island": [ref(i["id"], "Floor") for i in lv.islands.values()],
               "EnvorimentScriptable": asset("assets/EnvorimentScriptable.asset.json"),
               "multiIsland": lv.multi, "hexagon": False,
               "rivalDifficulty": asset(difficulty_path(lv.name))}
    if lv.multi:
        manager["multigameBridges"] = [
            {"bridge": ref(b["id"]), "EnemyTypes": [TEAMS[b["a"]]["enemy"], TEAMS[b["b"]]["enemy"]],
             # Each team passes freely when it heads back home along the bridge.
             "directionRef": [ref(lv.islands[b["a"]]["id"]), ref(lv.islands[b["b"]]["id"])]}
            for b in lv.bridges]
        # Single-island points still point somewhere sensible for code that reads them.
        manager["AITowerPos"] = lv.point(next(t for t in lv.islands if t != "Player"), "TowerPoint")
        manager["PlayerTowerPos"] = lv.point("Player", "TowerPoint")
    else:
        manager["AITowerPos"] = lv.point("Enemy1", "TowerPoint")
        manager["PlayerTowerPos"] = lv.point("Player", "TowerPoint")
        home = lv.point("Enemy1", "Home")
        # Element 2 is never read; Enemy3 uses element 3.
        manager["aiDirectionPos"] = [home, home, home, home]
        manager["playerDirectionPos"] = lv.point("Player", "Home")
        manager["bridges"] = [ref(b["id"]) for b in lv.bridges]
    if chars:
        manager["AICollisions"] = [ref(f"ai{t}") for t in lv.islands if t != "Player"]
        manager["PlayerCollisions"] = [ref("player")] + ([ref("companion")] if companion else [])
    objects.append(obj("IngameManager", id="ingame", comps=[manager, {"type": "TriggerSuccess"}]))
    pz = lv.islands["Player"]["pos"][1]
    # Pulled back enough that the far castle stays clear of the level badge at the top.
    over = [round(cx, 2), round(span * 0.4, 2), round(pz - span * 0.24, 2)]
    # The winner turns towards the camera side of its own island.
    objects.append(obj("LookPos", pos=[0, 1, round(pz - 20, 2)], comps=[{"type": "LookPos"}]))
    rig = os.path.join(CAMERA_TEMPLATES, "CameraRig.template.json")
    if os.path.isfile(rig):
        player_castle = lv.point("Player", "Castle")
        objects.append({"template": "templates/camera/CameraRig.template.json", "id": "rig", "name": "CameraRig",
                        "overrides": {
                            "Main Camera": {"position": over, "rotation": [52, 0, 0]},
                            "CM Overview": {"position": over, "rotation": [52, 0, 0],
                                            "components": {"VirtualCamera": {"followOffset": over}}},
                            "CM Heal": {"components": {"VirtualCamera": {"follow": player_castle}}}}})
        if chars:
            rig_ov = objects[-1]["overrides"]
            rig_ov["CM Gameplay"] = {"components": {"VirtualCamera": {"follow": ref("player")}}}
            rig_ov["CM Fail"] = {"components": {"VirtualCamera": {"follow": ref("player")}}}
    else:
        # An overview of the whole arena until the camera rig takes over.
        objects.append(obj("Main Camera", pos=over,
                           rot=[52, 0, 0], comps=[{"type": "Camera", "fieldOfView": 55.0, "farClipPlane": 400.0,
                                                   "clearFlags": "SolidColor",
                                                   "backgroundColor": hex_color("#9CC7DD")}]))
    write(f"scenes/{lv.name}.scene.json", {"objects": objects})


def levels():
    # Twenty levels on a rising curve: more islands, longer bridges, tougher castles. The rivals'
    # tuning for each level is in DIFFICULTY below.
    return [
        # One enemy team, one short bridge: learn to collect, build and throw.
        single_level("Level01", 6, [0.0], "Small", 40, 40),
        # Two bridges: choose where to cross.
        single_level("Level02", 7, [-3.2, 3.2], "Small", 40, 55),
        # Three bridges and a bigger grid.
        single_level("Level03", 8, [-4.8, 0.0, 4.8], "Large", 50, 65),
        # Long bridges, lava on the flanks.
        single_level("Level04", 10, [-3.6, 3.6], "Large", 50, 70, lava=True),
        # Three islands, every pair joined.
        multi_level("Level05", ["Player", "Enemy1", "Enemy2"], "ring", 8, "Small", [50, 45, 45]),
        # Back to one rival, but a long three-lane crossing and a tough castle.
        single_level("Level06", 12, [-4.8, 0.0, 4.8], "Large", 55, 80, lava=True),
        # Four islands in a ring.
        multi_level("Level07", ["Player", "Enemy1", "Enemy2", "Enemy3"], "ring", 9, "Small", [55, 45, 45, 45]),
        # The player's island in the middle of three rivals.
        multi_level("Level08", ["Player", "Enemy1", "Enemy2", "Enemy3"], "star", 10, "Small", [65, 45, 45, 45],
                    hub_size="Large"),
        # One long lane to a strong castle.
        single_level("Level09", 11, [0.0], "Large", 55, 90),
        # Two lanes over lava-edged islands.
        single_level("Level10", 12, [-3.6, 3.6], "Large", 65, 100, lava=True),
        # Three big islands in a ring.
        multi_level("Level11", ["Player", "Enemy1", "Enemy2"], "ring", 10, "Large", [65, 55, 55]),
        # Three long lanes.
        single_level("Level12", 13, [-4.8, 0.0, 4.8], "Large", 65, 110, lava=True),
        # Four islands, longer bridges.
        multi_level("Level13", ["Player", "Enemy1", "Enemy2", "Enemy3"], "ring", 10, "Small", [65, 55, 55, 55]),
        # Two long lanes, no lava.
        single_level("Level14", 14, [-3.6, 3.6], "Large", 70, 115),
        # In the middle again, farther out.
        multi_level("Level15", ["Player", "Enemy1", "Enemy2", "Enemy3"], "star", 11, "Small", [70, 55, 55, 55],
                    hub_size="Large"),
        # Three very long lanes.
        multi_level("Level16", ["Player", "Enemy1", "Enemy2"], "ring", 11, "Large", [70, 65, 65]),
        single_level("Level17", 15, [-4.8, 0.0, 4.8], "Large", 70, 125, lava=True),
        multi_level("Level18", ["Player", "Enemy1", "Enemy2", "Enemy3"], "ring", 11, "Large", [80, 65, 65, 65]),
        single_level("Level19", 16, [-3.6, 3.6], "Large", 80, 135, lava=True),
        multi_level("Level20", ["Player", "Enemy1", "Enemy2", "Enemy3"], "star", 12, "Small", [90, 65, 65, 65],
                    hub_size="Large"),
    ]


def difficulty(n, count):
    """The rivals of level n (1-based): slow, hesitant and late on the first level, where a
    newcomer learns the game; then quicker, bolder and earlier level by level."""
    if n == 1:
        return dict(speedFactor=0.5, decisionDelay=1.5, pickupDelay=0.4, firstAttackDelay=50.0,
                    bricksForBridge=20)
    t = (n - 2) / max(1, count - 2)  # 0 on level 2, 1 on the last
    return dict(speedFactor=round(1.0 + 0.9 * t, 3),
                decisionDelay=round(0.3 * max(0.0, 1 - 2 * t), 3),
                pickupDelay=round(0.1 * max(0.0, 1 - 2 * t), 3),
                firstAttackDelay=round(max(0.0, 10.0 * (1 - 4 * t)), 2),
                bricksForBridge=int(round(11 - 3 * t)))


def difficulty_path(name):
    return f"assets/difficulty/{name}.asset.json"


def write_difficulty(lvls):
    for n, lv in enumerate(lvls, start=1):
        write(difficulty_path(lv.name), dict(type="RivalDifficulty", **difficulty(n, len(lvls))))


def main():
    write_materials()
    write_controllers()
    write_bricks()
    write_holders()
    write_water()
    write_lava()
    for team in TEAMS:
        for size in ISLAND_SIZES:
            island_template(team, size)
    lvls = levels()
    for steps in sorted({b["steps"] for lv in lvls for b in lv.bridges}):
        bridge_template(steps)
    write_difficulty(lvls)
    for lv in lvls:
        level_scene(lv)
    names = [lv.name for lv in lvls]
    write("assets/LevelManager.asset.json", {
        "type": "LevelManager", "levelType": "Scene", "levelPrefabs": [],
        "prefabLevelScene": {"scenePath": ""},
        "managerScene": {"scenePath": "scenes/ManagerScene.scene.json"},
        "scenes": [{"scenePath": f"scenes/{n}.scene.json"} for n in names],
        "useManagerSceneLightingSettings": False, "isRandomAfterFinish": True, "loopStartIndex": 1})
    write("build.json", {"scenes": ["scenes/ManagerScene.scene.json", "scenes/LevelLoaderScene.scene.json",
                                    "scenes/EmptyScene.scene.json"] + [f"scenes/{n}.scene.json" for n in names]})
    return 0


if __name__ == "__main__":
    sys.exit(main())
