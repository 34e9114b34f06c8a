#!/usr/bin/env python3
"""Writes the aircraft models (content/prefabs/model_0.json ... model_6.json), the ambient scenery
prefabs (ambient_*.json) and the menu's showcase (showcase.json, showcase_cameras.json).

Every part is a primitive the renderer knows (box, sphere, capsule, cylinder, plane, and the
aircraft's own: wing, fin, fuselage), unit sized, so an object's scale is its extent; cylinders,
capsules and fuselages stand along y and are turned onto z or x for fuselages, booms, floats and
wheels (a fuselage's nose, at its +y, then points forward). Only mesh names and colours may change
here without changing the game: the objects, their names and places are in every recording's hash. Aircraft face +z and rest on the bottom of the aircraft's collider.

Run from the repository root:  python3 scripts/make_ambient.py [--content DIR]
With --check it writes nothing and fails, naming each file, when a file differs from what it would
write, is missing, or is a model_*, ambient_* or showcase* prefab that it does not write.
"""

import json
import sys

sys.dont_write_bytecode = True  # run from the source tree by the tests: leave no cache behind
from generated_files import run  # noqa: E402

# Every file this script writes, as text by path under the content folder.
OUTPUTS = {}


def dumps(o, ind=0):
    """JSON with short lists of numbers on one line."""
    sp = '  ' * ind
    if isinstance(o, dict):
        if not o: return '{}'
        items = [sp + '  ' + json.dumps(k) + ': ' + dumps(v, ind + 1) for k, v in o.items()]
        return '{\n' + ',\n'.join(items) + '\n' + sp + '}'
    if isinstance(o, list):
        if all(not isinstance(x, (dict, list)) for x in o):
            return '[' + ', '.join(json.dumps(x) for x in o) + ']'
        return '[\n' + ',\n'.join(sp + '  ' + dumps(x, ind + 1) for x in o) + '\n' + sp + ']'
    return json.dumps(o)


def write(name, o):
    OUTPUTS["prefabs/" + name] = dumps(o) + '\n'


# ---- aircraft models ----

def r(v): return [round(x, 3) for x in v]

def part(name, mesh, pos, scale, color, rot=None, comps=None, children=None):
    o = {"name": name, "position": r(pos)}
    if rot: o["rotation"] = r(rot)
    o["scale"] = r(scale)
    o["components"] = [{"class": "MeshRenderer", "fields": {"mesh": mesh, "material_color": r(color)}}] + (comps or [])
    if children: o["children"] = children
    return o

def pivot(name, pos, comps, children, rot=None):
    o = {"name": name, "position": r(pos)}
    if rot: o["rotation"] = r(rot)
    o["components"] = comps
    o["children"] = children
    return o

def along_z(length, diameter):  # cylinder/capsule scale for a part lying along z (rotated 90 about x)
    return [diameter, length, diameter]  # unit-sized primitives: the scale is the extent

Z = [90, 0, 0]   # y axis of a cylinder/capsule turned onto z
X = [0, 0, 90]   # ... onto x

DARK = [0.15, 0.15, 0.17]
GLASS = [0.55, 0.8, 0.95]
BLACK = [0.08, 0.08, 0.08]
GREY = [0.6, 0.62, 0.65]

def propeller(pos, color, blades=2, speed=-30.0, span=1.8, name="Propeller"):
    kids = [part("Spinner", "sphere", [0, 0, 0.05], [0.35, 0.35, 0.45], color)]
    for i in range(blades):
        kids.append(part("Blade%d" % i, "box", [0, 0, 0], [0.14, span, 0.05], DARK, rot=[0, 0, 180.0 * i / blades]))
    return pivot(name, pos, [{"class": "RotateProperller", "fields": {"speed": speed}}], kids)

def wheel(name, pos, d=0.45):
    return part(name, "cylinder", pos, [d, 0.16, d], BLACK, rot=X)

def fixed_gear(z_main, z_tail, y, spread, tail_y=None):
    g = [wheel("WheelL", [-spread, y, z_main]), wheel("WheelR", [spread, y, z_main]),
         part("StrutL", "box", [-spread * 0.7, y + 0.3, z_main], [0.07, 0.55, 0.07], GREY, rot=[0, 0, -25]),
         part("StrutR", "box", [spread * 0.7, y + 0.3, z_main], [0.07, 0.55, 0.07], GREY, rot=[0, 0, 25])]
    if z_tail is not None:
        g.append(wheel("WheelTail", [0, tail_y if tail_y is not None else y + 0.2, z_tail], 0.25))
    return g

def tail(z, color, span=2.2, fin_h=0.9, y=0.1, name_suffix=""):
    return [part("Stabilizer" + name_suffix, "wing", [0, y, z], [span, 0.07, 0.6], color),
            part("Fin" + name_suffix, "fin", [0, y + fin_h / 2, z - 0.05], [0.07, fin_h, 0.7], color)]

def model(name, children):
    return {"name": name, "children": children}

models = {}

# 0: the helicopter, red and white, with its main and tail rotor.
RED = [0.82, 0.12, 0.1]
WHITE = [0.93, 0.93, 0.9]
heli = [
    part("Body", "sphere", [0, 0.1, 0.3], [1.6, 1.45, 2.6], RED),
    part("Canopy", "sphere", [0, 0.35, 1.05], [1.25, 0.95, 1.25], GLASS),
    part("Belly", "box", [0, -0.45, 0.1], [1.1, 0.3, 1.6], WHITE),
    part("TailBoom", "fuselage", [0, 0.35, -2.2], along_z(3.0, 0.35), RED, rot=Z),
    part("TailFin", "fin", [0, 0.75, -3.65], [0.08, 0.9, 0.55], WHITE),
    part("Stabilizer", "wing", [0, 0.35, -3.3], [1.2, 0.07, 0.35], WHITE),
    part("SkidL", "cylinder", [-0.7, -0.95, 0.2], along_z(2.6, 0.12), GREY, rot=Z),
    part("SkidR", "cylinder", [0.7, -0.95, 0.2], along_z(2.6, 0.12), GREY, rot=Z),
    part("StrutFL", "box", [-0.6, -0.7, 0.75], [0.07, 0.5, 0.07], GREY, rot=[0, 0, -15]),
    part("StrutFR", "box", [0.6, -0.7, 0.75], [0.07, 0.5, 0.07], GREY, rot=[0, 0, 15]),
    part("StrutBL", "box", [-0.6, -0.7, -0.35], [0.07, 0.5, 0.07], GREY, rot=[0, 0, -15]),
    part("StrutBR", "box", [0.6, -0.7, -0.35], [0.07, 0.5, 0.07], GREY, rot=[0, 0, 15]),
    part("Mast", "cylinder", [0, 0.95, 0.3], [0.16, 0.4, 0.16], DARK),
    pivot("MainRotor", [0, 1.17, 0.3], [{"class": "Rotate_propeller_new", "fields": {"speed_Rot": 24, "y": True}}], [
        part("Hub", "cylinder", [0, 0, 0], [0.35, 0.12, 0.35], DARK),
        part("BladeA", "box", [0, 0, 0], [0.28, 0.04, 5.6], DARK),
        part("BladeB", "box", [0, 0, 0], [5.6, 0.04, 0.28], DARK),
    ]),
    pivot("TailRotor", [0.12, 0.8, -3.65], [{"class": "Rotate_propeller_new", "fields": {"speed_Rot": 36, "x": True}}], [
        part("BladeA", "box", [0.04, 0, 0], [0.04, 1.1, 0.12], DARK),
        part("BladeB", "box", [0.04, 0, 0], [0.04, 0.12, 1.1], DARK),
    ]),
]
models[0] = model("Helicopter", heli)

# 1: a yellow high-wing trainer.
YELLOW = [0.95, 0.78, 0.12]
models[1] = model("Trainer", [
    part("Fuselage", "fuselage", [0, 0, 0], along_z(4.4, 0.95), YELLOW, rot=Z),
    part("Cabin", "box", [0, 0.38, 0.55], [0.8, 0.45, 1.2], GLASS),
    part("Wing", "wing", [0, 0.62, 0.45], [6.2, 0.1, 1.05], YELLOW),
    part("StrutL", "box", [-1.2, 0.2, 0.45], [0.06, 0.9, 0.06], GREY, rot=[0, 0, 60]),
    part("StrutR", "box", [1.2, 0.2, 0.45], [0.06, 0.9, 0.06], GREY, rot=[0, 0, -60]),
    *tail(-1.95, YELLOW),
    *fixed_gear(0.7, -1.9, -0.75, 0.7, tail_y=-0.35),
    propeller([0, 0, 2.25], RED),
])

# 2: a blue low-wing sport plane with a bubble canopy and a red nose.
BLUE = [0.12, 0.32, 0.8]
models[2] = model("Sport", [
    part("Fuselage", "fuselage", [0, 0, 0], along_z(4.2, 0.8), BLUE, rot=Z),
    part("Stripe", "box", [0, 0.05, -0.2], [0.82, 0.12, 3.0], WHITE),
    part("Canopy", "sphere", [0, 0.38, 0.3], [0.6, 0.5, 1.3], GLASS),
    part("Nose", "sphere", [0, 0, 1.9], [0.6, 0.6, 0.6], RED),
    part("Wing", "wing", [0, -0.3, 0.3], [5.6, 0.1, 1.1], BLUE),
    part("TipL", "box", [-2.8, -0.3, 0.3], [0.08, 0.3, 1.1], RED),
    part("TipR", "box", [2.8, -0.3, 0.3], [0.08, 0.3, 1.1], RED),
    *tail(-1.85, BLUE, span=2.0, fin_h=0.8),
    *fixed_gear(0.6, -1.8, -0.8, 0.9, tail_y=-0.35),
    propeller([0, 0, 2.15], WHITE, speed=-34.0),
])

# 3: a red biplane with struts between its two wings.
DEEPRED = [0.65, 0.08, 0.1]
CREAM = [0.95, 0.9, 0.75]
models[3] = model("Biplane", [
    part("Fuselage", "fuselage", [0, 0, -0.2], along_z(4.0, 0.9), DEEPRED, rot=Z),
    part("Cowl", "cylinder", [0, 0, 1.9], along_z(0.4, 1.0), GREY, rot=Z),
    part("Cockpit", "cylinder", [0, 0.42, -0.3], [0.55, 0.12, 0.55], BLACK),
    part("UpperWing", "wing", [0, 0.85, 0.4], [5.4, 0.08, 1.0], CREAM),
    part("LowerWing", "wing", [0, -0.35, 0.3], [5.0, 0.08, 1.0], CREAM),
    *[part("Strut%d" % i, "box", [x, 0.25, 0.35], [0.06, 1.2, 0.06], DARK)
      for i, x in enumerate([-2.1, -1.0, 1.0, 2.1])],
    *tail(-2.2, CREAM, span=2.0),
    *fixed_gear(0.9, -2.2, -0.95, 0.6, tail_y=-0.4),
    propeller([0, 0, 2.15], GREY, speed=-26.0, span=2.0),
])

# 4: a green twin-engine plane with two nacelles and a twin tail.
GREEN = [0.18, 0.52, 0.25]
models[4] = model("Twin", [
    part("Fuselage", "fuselage", [0, 0, 0], along_z(5.2, 1.0), GREEN, rot=Z),
    part("Windscreen", "sphere", [0, 0.3, 1.6], [0.8, 0.5, 1.0], GLASS),
    part("Wing", "wing", [0, -0.05, 0.3], [7.4, 0.12, 1.2], GREY),
    part("NacelleL", "fuselage", [-1.7, -0.05, 0.6], along_z(1.8, 0.5), GREEN, rot=Z),
    part("NacelleR", "fuselage", [1.7, -0.05, 0.6], along_z(1.8, 0.5), GREEN, rot=Z),
    propeller([-1.7, -0.05, 1.6], WHITE, blades=3, speed=-32.0, span=1.5, name="PropellerL"),
    propeller([1.7, -0.05, 1.6], WHITE, blades=3, speed=32.0, span=1.5, name="PropellerR"),
    part("Stabilizer", "wing", [0, 0.2, -2.4], [2.6, 0.07, 0.6], GREEN),
    part("FinL", "fin", [-1.25, 0.55, -2.45], [0.07, 0.8, 0.6], GREEN),
    part("FinR", "fin", [1.25, 0.55, -2.45], [0.07, 0.8, 0.6], GREEN),
    wheel("WheelNose", [0, -0.8, 1.8], 0.35),
    wheel("WheelL", [-1.7, -0.75, 0.5]),
    wheel("WheelR", [1.7, -0.75, 0.5]),
])

# 5: an orange aerobatic plane with swept wings and a pusher propeller.
ORANGE = [0.95, 0.45, 0.08]
models[5] = model("Racer", [
    part("Fuselage", "fuselage", [0, 0, 0], along_z(4.6, 0.75), ORANGE, rot=Z),
    part("Canopy", "capsule", [0, 0.35, 0.9], along_z(1.2, 0.45), GLASS, rot=Z),
    part("WingL", "wing", [-1.3, -0.1, -0.2], [2.8, 0.08, 1.2], ORANGE, rot=[0, -22, 0]),
    part("WingR", "wing", [1.3, -0.1, -0.2], [2.8, 0.08, 1.2], ORANGE, rot=[0, 22, 0]),
    part("Canard", "wing", [0, 0, 1.6], [1.6, 0.06, 0.4], BLACK),
    part("FinL", "fin", [-2.45, 0.25, -0.8], [0.06, 0.6, 0.6], BLACK),
    part("FinR", "fin", [2.45, 0.25, -0.8], [0.06, 0.6, 0.6], BLACK),
    wheel("WheelNose", [0, -0.7, 1.4], 0.3),
    wheel("WheelL", [-0.7, -0.7, -0.4], 0.4),
    wheel("WheelR", [0.7, -0.7, -0.4], 0.4),
    pivot("PusherMount", [0, 0, -2.4], [], [propeller([0, 0, 0], BLACK, blades=3, speed=40.0, span=1.5)],
          rot=[0, 180, 0]),
])

# 6: a white and teal float plane on two floats.
TEAL = [0.1, 0.6, 0.62]
models[6] = model("Floatplane", [
    part("Fuselage", "fuselage", [0, 0.1, 0], along_z(4.6, 0.95), WHITE, rot=Z),
    part("Band", "cylinder", [0, 0.1, 0.9], along_z(0.3, 0.97), TEAL, rot=Z),
    part("Cabin", "box", [0, 0.5, 0.6], [0.8, 0.4, 1.1], GLASS),
    part("Wing", "wing", [0, 0.72, 0.4], [6.8, 0.1, 1.1], TEAL),
    *tail(-2.05, TEAL, y=0.2),
    part("FloatL", "fuselage", [-0.95, -1.05, 0.2], along_z(3.8, 0.42), WHITE, rot=Z),
    part("FloatR", "fuselage", [0.95, -1.05, 0.2], along_z(3.8, 0.42), WHITE, rot=Z),
    *[part("Strut%s" % n, "box", [x * 0.8, -0.55, z], [0.06, 0.85, 0.06], GREY, rot=[0, 0, -x * 15])
      for n, x, z in [("FL", -1, 0.9), ("FR", 1, 0.9), ("BL", -1, -0.5), ("BR", 1, -0.5)]],
    propeller([0, 0.1, 2.4], TEAL, speed=-30.0),
])

def bottom(o, y0=0.0):
    # Lowest point of the parts, near enough for resting on the ground (pivots are not scaled).
    y = y0 + o.get("position", [0, 0, 0])[1]
    low = []
    if "scale" in o:
        rot = o.get("rotation")
        mesh = o["components"][0]["fields"]["mesh"]
        sx, sy, sz = o["scale"]
        if rot in (Z, X) and mesh in ("cylinder", "capsule", "fuselage"):
            low.append(y - sx / 2)
        else:
            low.append(y - sy / 2)
    for c in o.get("children", []):
        low.extend([bottom(c, y)])
    return min(low) if low else 1e9

GROUND = -0.75  # the bottom of the aircraft's collider: where it rests when landed
for k, m in models.items():
    m["position"] = [0, round(GROUND - bottom(m), 3), 0]
    m = {"name": m["name"], "position": m["position"], "children": m["children"]}
    write('model_%d.json' % k, m)


# ---- scenery and showcase ----

def write_scenery():
    def mr(mesh, color):
        return {"class": "MeshRenderer", "fields": {"mesh": mesh, "material_color": color}}

    def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, **kw):
        o = {"name": name}
        o.update(kw)
        if pos is not None: o["position"] = pos
        if rot is not None: o["rotation"] = rot
        if scale is not None: o["scale"] = scale
        if comps: o["components"] = comps
        if children: o["children"] = children
        return o

    GREY = [0.62, 0.64, 0.68]
    DARK = [0.2, 0.2, 0.22]
    WHITE = [0.94, 0.94, 0.92]

    # The menu's aircraft showcase: a turntable whose children Aircraft0..6 are the store's displayed
    # models; the item spinner turns the whole table under a one-finger slide.
    showcase = obj("Showcase", comps=[{"class": "rig", "fields": {"targetItem": ".", "rotationRate": 0.4}}], children=[
        obj("Platform", pos=[0, -0.8, 0], scale=[8, 0.1, 8], comps=[mr("cylinder", [0.3, 0.33, 0.38])]),
        obj("Rim", pos=[0, -0.79, 0], scale=[8.3, 0.04, 8.3], comps=[mr("cylinder", [0.85, 0.7, 0.2])]),
        obj("HitArea", comps=[{"class": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [8, 4, 8]}}]),
        *[dict({"prefab": "model_%d" % k, "name": "Aircraft%d" % k, "rotation": [0, 200, 0]},
               **({} if k == 0 else {"active": False})) for k in range(7)],
    ])
    write('showcase.json', showcase)

    # The showcase's cameras. Their targets are the includer's to set (the turntable of its scene);
    # none is tagged as the main camera, so the scene decides which one the player looks through.
    cams = obj("ShowcaseCameras", children=[
        obj("OrbitCamera", pos=[0, 3, -9], rot=[18, 0, 0], comps=[
            {"class": "Camera", "enabled": False},
            {"class": "CameraMove", "fields": {"isGarage": True, "distance": 10, "minDistance": 7,
                                              "maxDistance": 14, "newXValue": 200, "yMinLimit": 8,
                                              "yMaxLimit": 40}}]),
        obj("SwipeCamera", pos=[0, 3, -10], rot=[0, 0, 0], comps=[
            {"class": "Camera", "enabled": False},
            {"class": "CameraRotateFinal_turn", "fields": {"yMinLimit": -10, "yMaxLimit": 20}}]),
        obj("OrbitSwipeCamera", pos=[0, 4, -12], comps=[
            {"class": "Camera", "enabled": False},
            {"class": "CameraRotateFinal_orbit", "fields": {"distanceInitial": 11, "distanceMin": 8,
                                                           "distanceMax": 14, "yMinLimit": 0}}]),
        # The pan window is laid out around a camera 295 units along its parent's x axis.
        obj("PanRig", pos=[-295, 0, 0], children=[
            obj("PanCamera", pos=[295, 2.5, -10], comps=[
                {"class": "Camera", "enabled": False},
                {"class": "SmoothMouseLook"}])]),
        obj("FreeLookCamera", pos=[0, 14, -18], rot=[25, 0, 0], comps=[
            {"class": "Camera", "enabled": False},
            {"class": "MouseLookPlus2", "fields": {"cameraReference": "FreeLookCamera", "rotationY": -25}}]),
    ])
    write('showcase_cameras.json', cams)

    # A wind turbine: the rotor turns a fixed step each frame about its own z axis.
    blades = [obj("Blade%d" % i, rot=[0, 0, 120 * i], children=[
        obj("Vane", pos=[0, 4.2, 0], scale=[0.55, 8, 0.12], comps=[mr("box", WHITE)])]) for i in range(3)]
    turbine = obj("WindTurbine", children=[
        obj("Base", pos=[0, 0.4, 0], scale=[2, 0.8, 2], comps=[mr("cylinder", GREY)]),
        obj("Tower", pos=[0, 10, 0], scale=[0.7, 20, 0.7], comps=[mr("cylinder", WHITE)]),
        obj("Nacelle", pos=[0, 20.4, 0.2], scale=[1.1, 1.1, 2.6], comps=[mr("box", WHITE)]),
        obj("Rotor", pos=[0, 20.4, 1.6], comps=[mr("sphere", GREY), {"class": "Translate", "fields": {"RotationSpeedZ": 1.2}}],
            scale=None, children=blades),
    ])
    write('ambient_wind_turbine.json', turbine)

    # A small fishing boat bobbing where it is moored.
    HULL = [0.55, 0.16, 0.12]
    # The sway adds to the pose every frame, so its size is about 120 / frequency degrees of pitch and
    # 60 x height / frequency units of heave at 60 frames a second: quick, small waves keep it gentle.
    boat = obj("Boat", comps=[{"class": "FloatScript", "fields": {"frequMin": 9, "frequMax": 11, "height": 0.01}}], children=[
        obj("Hull", pos=[0, 0.3, 0], scale=[2.6, 1.0, 6.5], comps=[mr("box", HULL)]),
        obj("Bow", pos=[0, 0.3, 3.3], rot=[0, 45, 0], scale=[1.84, 1.0, 1.84], comps=[mr("box", HULL)]),
        obj("Deck", pos=[0, 0.82, 0], scale=[2.4, 0.06, 6.2], comps=[mr("box", [0.7, 0.55, 0.35])]),
        obj("Cabin", pos=[0, 1.5, -1.2], scale=[1.8, 1.3, 2.0], comps=[mr("box", WHITE)]),
        obj("Mast", pos=[0, 3.2, 1.0], scale=[0.12, 4.4, 0.12], comps=[mr("cylinder", DARK)]),
    ])
    write('ambient_boat.json', boat)

    # A channel buoy: a quicker, smaller bob than a boat.
    buoy = obj("Buoy", comps=[{"class": "FloatScript", "fields": {"frequMin": 10, "frequMax": 13, "height": 0.006}}], children=[
        obj("Float", pos=[0, 0.2, 0], scale=[1.2, 1.0, 1.2], comps=[mr("cylinder", [0.9, 0.15, 0.1])]),
        obj("Cage", pos=[0, 1.3, 0], scale=[0.5, 1.2, 0.5], comps=[mr("cylinder", [0.9, 0.15, 0.1])]),
        obj("Lamp", pos=[0, 2.05, 0], scale=[0.35, 0.35, 0.35], comps=[mr("sphere", [1.0, 0.9, 0.4])]),
    ])
    write('ambient_buoy.json', buoy)

    # A ship crossing the bay: a slow constant drift along its heading, bobbing as it goes.
    ship = obj("Ship", comps=[{"class": "Translate", "fields": {"TranslationSpeedZ": 0.03}}], children=[
        obj("Body", children=[
            obj("Hull", pos=[0, 1.2, 0], scale=[6, 3, 28], comps=[mr("box", [0.15, 0.2, 0.35])]),
            obj("Bridge", pos=[0, 4.4, -8], scale=[5, 3.4, 5], comps=[mr("box", WHITE)]),
            obj("Funnel", pos=[0, 7, -10], scale=[1.4, 3.2, 1.4], comps=[mr("cylinder", [0.85, 0.2, 0.1])]),
            *[obj("Container%d" % i, pos=[0, 3.6, -1 + 4.2 * i], scale=[5, 1.8, 3.6],
                  comps=[mr("box", c)]) for i, c in enumerate([[0.2, 0.5, 0.7], [0.8, 0.5, 0.1], [0.3, 0.6, 0.3]])],
        ]),
    ])
    write('ambient_ship.json', ship)

    # The sea plane: follows the flown aircraft across the water plane at its own height and shows only
    # while the aircraft is far out from the centre of the area. The includer points it at its aircraft
    # and its mission-area centre.
    seaplane = obj("SeaPlane", pos=[0, 1.6, 0], comps=[{"class": "SmoothFollow2D", "fields": {"smoothTime": 2.5}}],
                   children=[{"prefab": "model_6", "name": "Model"}])
    write('ambient_seaplane.json', seaplane)


write_scenery()

if __name__ == "__main__":
    sys.exit(run("scripts/make_ambient.py", OUTPUTS,
                 owned=[("prefabs", ["model_*.json", "ambient_*.json", "showcase*.json"])]))
