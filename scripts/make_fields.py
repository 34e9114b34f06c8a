#!/usr/bin/env python3
"""Writes the playing fields of missions 2 to 21 (content/scenes/missionNN.json) and the table of
all 21 (content/scenes/MISSIONS.md) from the mission list below.

Every field is built from the shared prefabs in content/prefabs: the canvas, the mission core, the
flight interface, the aircraft fleet, the cameras and the field pieces (ground, sea, runway,
towers, cranes, bridges, ships, rooftops, rigs, route zones, checkpoint sprites, reward rings).
A mission is described by its route: a start on a runway, four checkpoint sprites reached by legs
(turn in degrees, length, height) and a final leg onto the landing target, whose heading is the
heading of that leg. Obstacles and route zones are placed relative to the legs.

It also writes the scene list (content/scenes/index.json): the start-up scene, the menu and the 21
missions. The start-up scene, the menu and mission 1 are made by hand; every other scene file in
content/scenes is this script's.

Run from the repository root:  python3 scripts/make_fields.py [--content DIR]
With --check it writes nothing and fails, naming each file, when a file differs from what it would
write, is missing, or is a scene or table in content/scenes that it does not write.
"""

import json
import math
import sys
from dataclasses import dataclass

sys.dont_write_bytecode = True  # run from the source tree by the tests: leave no cache behind
from generated_files import run  # noqa: E402
from field_places import (Grove, Houses, Keepout, Land, Quay, Roads, Skyline, Sky, REACH_MARGIN,  # noqa: E402
                          SEA_TOP, scenery_objects, terrain_object)

FLEET = ["/Aircraft/Aircraft%d" % i for i in range(7)]

# Height above the top of a deck that the aircraft flies on its last metres to a raised pad.
DECK_FINAL_CLEARANCE = 2.5

# The departure airfield is fenced in. On the ground the stick still turns the aircraft, and it
# rolls on over water as long as it moves, so without a fence a taxi would reach every landing
# target on the ground and win the mission without flying it. The fence stands clear of the
# take-off run (the runway ends 420 m ahead of the start) and is low enough to climb over at once.
FENCE_HEIGHT = 5
FENCE_THICKNESS = 3
FENCE_SIDE = 50  # metres either side of the runway's centre line
FENCE_BEHIND = 40  # metres behind the start
FENCE_AHEAD = 470  # metres ahead of the start


def direction(heading):
    r = math.radians(heading)
    return (math.sin(r), math.cos(r))


def r2(v):
    return round(v, 2)


class Route:
    """Points of a route built leg by leg from a start position and heading."""

    def __init__(self, x, z, heading):
        self.start = (x, z)
        self.start_heading = heading
        self.heading = heading
        self.points = []  # (x, y, z, heading of the leg that reached it)
        self.cur = (x, z)

    def leg(self, turn, length, height):
        self.heading = (self.heading + turn) % 360
        dx, dz = direction(self.heading)
        self.cur = (self.cur[0] + dx * length, self.cur[1] + dz * length)
        self.points.append((r2(self.cur[0]), height, r2(self.cur[1]), self.heading))
        return self

    def final(self, turn, length):
        self.heading = (self.heading + turn) % 360
        dx, dz = direction(self.heading)
        self.target = (r2(self.cur[0] + dx * length), r2(self.cur[1] + dz * length))
        self.target_heading = self.heading
        return self

    def leg_point(self, i, fraction, lateral=0.0):
        """A point on leg i (0: start to checkpoint 0, 4: checkpoint 3 to the target)."""
        a = self.start if i == 0 else self.points[i - 1][0::2]
        b = self.target if i == 4 else self.points[i][0::2]
        h = self.target_heading if i == 4 else self.points[i][3]
        dx, dz = direction(h)
        x = a[0] + (b[0] - a[0]) * fraction + dz * lateral
        z = a[1] + (b[1] - a[1]) * fraction - dx * lateral
        return (r2(x), r2(z), h)

    def leg_length(self, i):
        a = self.start if i == 0 else self.points[i - 1][0::2]
        b = self.target if i == 4 else self.points[i][0::2]
        return math.hypot(b[0] - a[0], b[1] - a[1])


def place(prefab, name, pos, rotation=None, **extra):
    o = {"prefab": prefab, "name": name, "position": [r2(p) for p in pos]}
    if rotation is not None:
        o["rotation"] = [0, r2(rotation), 0]
    o.update(extra)
    return o


def collider_size(size):
    return {"components": {"BoxCollider": {"size": size}}}


@dataclass(frozen=True)
class Obstacle:
    """A piece of scenery placed beside a leg of the route."""
    kind: str  # tower, turbine, crane, bridge, ship, building, water or hill
    leg: int  # 0: start to checkpoint 0, ..., 4: checkpoint 3 to the landing target
    fraction: float  # how far along the leg, 0 to 1
    lateral: float  # metres to the right of the leg (negative: to its left)
    height: float = None  # a tower's or building's height, a bridge's deck height (None: the kind's own)
    turn: float = 0  # a ship's heading, degrees from the leg's
    size: tuple = None  # water: (width, length)


# Heights of the kinds that have one, when the mission list does not give it.
DEFAULT_HEIGHT = {"tower": 80, "building": 40, "bridge": 22}


def height_of(o):
    return DEFAULT_HEIGHT[o.kind] if o.height is None else o.height


class Field:
    """Collects the field pieces of one mission."""

    def __init__(self):
        self.pieces = []
        self.counts = {}

    def add(self, prefab, pos, rotation=None, label=None, **extra):
        base = label or "".join(w.capitalize() for w in prefab.replace("field_", "").split("_"))
        n = self.counts.get(base, 0)
        self.counts[base] = n + 1
        name = base if n == 0 else "%s%d" % (base, n + 1)
        self.pieces.append(place(prefab, name, pos, rotation, **extra))
        return name


# The runway look's grey and the hill look's green (content/looks.json), which a runway's or hill's
# material colour multiplies.
RUNWAY_GREY = 0.24
HILL_GREEN = (0.3, 0.48, 0.22)


def land_look(over, m):
    """An island's or coast's override coloured as the mission's land."""
    if m.get("land"):
        over["components"]["MeshRenderer"] = {"material_color": list(m["land"].grass) + [1]}
    return over


def build(m):
    route = m["route"]
    field = Field()
    sea = m.get("sea", False)
    if sea:
        # Open water everywhere, the land raised a little above it where the mission has land.
        field.add("field_sea", (0, -4.5, 0), label="Sea", overrides={"": collider_size([4000, 10, 4000])})
        sx, sz = route.start
        dx, dz = direction(route.start_heading)
        field.add("field_island", (sx + dx * 150, -4.0, sz + dz * 150), route.start_heading, label="Coast",
                  overrides={"": land_look(collider_size([260, 10, 700]), m)})
    else:
        ground = collider_size([4000, 10, 4000])
        if m.get("land"):
            ground["components"]["MeshRenderer"] = {"enabled": False}  # the land's terrain shows instead
        field.add("field_ground", (0, -5, 0), label="Ground", overrides={"": ground})

    # Takeoff runway from the start along its heading.
    sx, sz = route.start
    dx, dz = direction(route.start_heading)
    land = m.get("land")
    # The runway look's own colour is asphalt grey; the land's runway colour is reached through it.
    runway_look = {"": {"components": {"MeshRenderer": {"material_color": [
        round(c / RUNWAY_GREY, 3) for c in land.runway] + [1]}}}} if land and land.runway else None
    # On a sea field the runway lies on the coast's top.
    field.add("field_runway", (sx + dx * 200, 1.02 if sea else 0.01, sz + dz * 200), route.start_heading,
              label="Runway",
              **({"overrides": runway_look} if runway_look else {}))
    if not m.get("airborne"):
        fence_airfield(field, route, land.fence if land else None)

    tx, tz = route.target
    th = route.target_heading
    tdx, tdz = direction(th)
    landing = m["landing"]
    if landing in ("runway", "island"):
        if landing == "island":
            field.add("field_island", (tx - tdx * 120, -4.0, tz - tdz * 120), th, label="Island",
                      overrides={"": land_look(collider_size([200, 10, 560]), m)})
        if not m.get("same_runway"):
            field.add("field_runway", (tx - tdx * 165, 1.02 if sea else 0.01, tz - tdz * 165), th,
                      label="LandingStrip", **({"overrides": runway_look} if runway_look else {}))
        field.add("finish_zone", (tx, 2, tz), th)
        field.add("landing_pad", (tx + tdx * 35, 2, tz + tdz * 35), th)
    elif landing == "rooftop":
        field.add("field_rooftop_pad", (tx, 0, tz), th)
    elif landing == "ship":
        # The landing ship's deck carries the aircraft; an obstacle ship's deck is scenery.
        field.add("field_ship", (tx, 0, tz), th, label="LandingShip", overrides={"Deck": {"tag": "Untagged"}})
        field.add("field_ship_pad", (tx, 13, tz), th)
    elif landing == "rig":
        field.add("field_rig", (tx, 0, tz), th)
    elif landing == "tower":
        # A touch-and-go through a gate on top of a tower block.
        field.add("field_building", (tx, 0, tz), th, overrides={"": {"position": [tx, 20, tz]}})
        field.add("finish_zone", (tx, 46, tz), th, overrides={"": collider_size([30, 8, 30])})
    else:
        raise ValueError(landing)

    for o in m.get("obstacles", []):
        x, z, h = route.leg_point(o.leg, o.fraction, o.lateral)
        if o.kind == "tower":
            height = height_of(o)
            field.add("field_tower", (x, height / 2, z), h,
                      overrides={"": collider_size([16, height, 16])})
        elif o.kind == "turbine":
            field.add("field_wind_turbine", (x, 35, z), h)
        elif o.kind == "crane":
            # The jib points away from the route.
            away = h + (90 if o.lateral > 0 else -90)
            field.add("field_crane", (x, 30, z), away)
        elif o.kind == "bridge":
            field.add("field_bridge", (x, 0, z), h + 90,
                      overrides={"Deck": {"position": [0, height_of(o), 0]}})
        elif o.kind == "ship":
            field.add("field_ship", (x, 0, z), h + o.turn)
        elif o.kind == "building":
            height = height_of(o)
            field.add("field_building", (x, height / 2, z), h,
                      overrides={"": collider_size([60, height, 60])})
        elif o.kind == "water":
            width, length = o.size
            field.add("field_sea", (x, -4.5, z), h, label="Water",
                      overrides={"": collider_size([width, 10, length])})
        elif o.kind == "hill":
            if land and land.hill:
                field.add("field_hill", (x, 15, z), h, overrides={"": {"components": {"MeshRenderer": {
                    "material_color": [round(c / g, 3) for c, g in zip(land.hill, HILL_GREEN)] + [1]}}}})
            else:
                field.add("field_hill", (x, 15, z), h)
        else:
            raise ValueError(o.kind)

    dress_with_ambient(field, route, m)

    # Route zones: out-of-route boxes either side of the corridor of each leg.
    corridor = m.get("corridor")
    if corridor:
        for leg in range(1, 4):
            x, z, h = route.leg_point(leg, 0.5)
            for side in (-1, 1):
                lx, lz, _ = route.leg_point(leg, 0.5, side * (corridor + 30))
                field.add("route_zone", (lx, 30, lz), h, label="RouteZone",
                          overrides={"": collider_size([60, 60, max(60, route.leg_length(leg) * 0.4)])})
    return route, field


def fence_airfield(field, route, color=None):
    """The four walls round the departure airfield: ahead, behind, left and right of the start."""
    sx, sz = route.start
    h = route.start_heading
    dx, dz = direction(h)
    across = 2 * FENCE_SIDE + FENCE_THICKNESS
    along = FENCE_AHEAD + FENCE_BEHIND + FENCE_THICKNESS
    middle = (FENCE_AHEAD - FENCE_BEHIND) / 2
    for ahead, lateral, size in ((FENCE_AHEAD, 0, [across, FENCE_HEIGHT, FENCE_THICKNESS]),
                                 (-FENCE_BEHIND, 0, [across, FENCE_HEIGHT, FENCE_THICKNESS]),
                                 (middle, -FENCE_SIDE, [FENCE_THICKNESS, FENCE_HEIGHT, along]),
                                 (middle, FENCE_SIDE, [FENCE_THICKNESS, FENCE_HEIGHT, along])):
        x = sx + dx * ahead + dz * lateral
        z = sz + dz * ahead - dx * lateral
        over = collider_size(size)
        if color:
            over["components"]["MeshRenderer"] = {"material_color": list(color) + [1]}
        field.add("field_fence", (x, FENCE_HEIGHT / 2, z), h, overrides={"": over})


# The sea's top face, where boats and buoys float.
SEA_SURFACE = 0.5


def dress_with_ambient(field, route, m):
    """Scenery that moves for show and has no collider, so it never changes a flight: buoys marking
    the first leg and moored boats off the coast, a ship crossing far out and the sea plane on sea
    fields; a boat on every lake or harbour basin on land."""
    if m.get("sea"):
        gap = m.get("corridor", 40) + 25
        for frac, side in ((0.3, 1), (0.5, -1), (0.7, 1)):
            x, z, h = route.leg_point(1, frac, side * gap)
            field.add("ambient_buoy", (x, SEA_SURFACE, z), h)
        sx, sz = route.start
        dx, dz = direction(route.start_heading)
        for lateral in (170, 200):
            field.add("ambient_boat", (sx + dx * 60 + dz * lateral, SEA_SURFACE, sz + dz * 60 - dx * lateral),
                      route.start_heading + 90)
        x, z, h = route.leg_point(2, 0.5, 320)
        field.add("ambient_ship", (x, SEA_SURFACE, z), h + 180)
        field.add("ambient_seaplane", (sx, 1.6, sz), route.start_heading, overrides={
            "": {"components": {"SmoothFollow2D": {"target": "/Main Camera", "centerObject": "/MissionArea",
                                                     "waterActiveVal": 300}}}})
    for o in m.get("obstacles", []):
        if o.kind == "water" and not m.get("sea"):
            x, z, h = route.leg_point(o.leg, o.fraction, o.lateral)
            field.add("ambient_boat", (x + 20, SEA_SURFACE, z), h)


def setting(m, route, centre, area):
    """The place round the field: its sky, its land and the scenery along its route."""
    reach = area + REACH_MARGIN
    # The flat land in reach must lie on the field's ground or sea collider (4000 m square).
    assert max(abs(centre[0]), abs(centre[1])) + reach <= 2000, "the reach of mission %s leaves the ground" % m["place"]
    sea = m.get("sea", False)
    land, ground = terrain_object(m["land"], centre, reach, sea)
    water, solids, islands = [], [], []
    for o in m.get("obstacles", []):
        x, z, h = route.leg_point(o.leg, o.fraction, o.lateral)
        if o.kind == "water":
            water.append((x, z, h, o.size[0], o.size[1]))
        else:
            solids.append((x, z, {"ship": 95, "bridge": 120, "hill": 90, "building": 45}.get(o.kind, 20)))
    if sea:
        sx, sz = route.start
        dx, dz = direction(route.start_heading)
        islands.append((sx + dx * 150, sz + dz * 150, route.start_heading, 260, 700))
        if m["landing"] == "island":
            tdx, tdz = direction(route.target_heading)
            islands.append((route.target[0] - tdx * 120, route.target[1] - tdz * 120, route.target_heading, 200, 560))

    def on_land(x, z):
        if not sea:
            return True
        for ix, iz, h, w, length in islands:
            ax, az = direction(h)
            if abs((x - ix) * ax + (z - iz) * az) < length / 2 - 10 and abs((x - ix) * az - (z - iz) * ax) < w / 2 - 10:
                return True
        return False

    keepout = Keepout(route, water, solids)
    scenery = scenery_objects(m.get("scenery", []), route, keepout, centre, reach, on_land, ground.height)
    children = [{"name": "Sky", "components": [{"class": "Atmosphere", "fields": m["sky"].atmosphere()}]}, land]
    if sea or m["land"].relief == "coast":
        # Open water beyond the sea's collider or off the coast, as far as the land is drawn (only a
        # look: under the sea's own top, or under the flat ground where the land is above it).
        children.append({"name": "FarSea", "position": [0, (SEA_TOP - 1.0) if sea else -2.0, 0],
                         "scale": [6400, 1, 6400],
                         "components": [{"class": "MeshRenderer", "fields": {"mesh": "water"}}]})
    children.append({"name": "Scenery", "children": scenery})
    return {"name": "Setting", "children": children}


def route_length(m):
    return sum(m["route"].leg_length(i) for i in range(5))


def fuel_rate(m):
    """Seconds per fuel step: ten steps take a full tank down to the low-fuel alert, which a good
    flight of the route at cruise never sees (a quarter of the time to spare); a slow one is
    stopped by the alert once and may refuel."""
    if "fuel_rate" in m:
        return m["fuel_rate"]
    estimate = route_length(m) / 13.0 + 25.0
    return max(5, int(math.ceil(estimate * 1.25 / 10.0)))


def mission_objects(n, m):
    route, field = build(m)
    level = n + 1
    pts = route.points
    xs = [route.start[0], route.target[0]] + [p[0] for p in pts]
    zs = [route.start[1], route.target[1]] + [p[2] for p in pts]
    centre = ((min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2)
    radius = max(math.hypot(x - centre[0], z - centre[1]) for x, z in zip(xs, zs))
    area = int(math.ceil((radius + 260) / 50.0) * 50)

    flying = m.get("airborne", False)
    start_y = m.get("start_height", 38) if flying else 0
    aircraft_over = {}
    for i in range(7):
        comp = {"boundry_val": area}
        if flying:
            comp["isFly"] = True
        entry = {"components": {"HeliController": comp}}
        if m.get("seagull"):
            entry["children"] = [
                {"name": "SmokeTrail", "active": False, "position": [0, 0.5, -2],
                 "components": [{"class": "MeshRenderer", "fields": {"mesh": "smoke_trail"}}]},
                {"name": "StrikeRing", "position": [0, 0, 2],
                 "components": [
                     {"class": "triggerEnterRing", "fields": {
                         "activate_SmokeTrail": "/Aircraft/Aircraft%d/SmokeTrail" % i,
                         "segull_obj": "/SeagullSequence",
                         "main_camera": "/Main Camera",
                         "main_camera_follower": "/Main Camera:SmoothFollowCSharp",
                         "game_play": "/Canvas/GamePlay",
                         "joystick": "/Canvas/Joystick"}},
                     {"class": "BoxCollider", "fields": {"is_trigger": True, "size": [2, 2, 2]}}]}]
        aircraft_over["Aircraft%d" % i] = entry

    gm = {"current_Level": level, "fuel_decrease_rate": fuel_rate(m)}
    if m.get("demo"):
        gm["isDemo_level"] = True
    if m.get("seagull"):
        gm["isSegull_level"] = True
        gm["segull"] = "/SeagullSequence"
    activator = {}
    if m.get("time"):
        activator = {"isTime_Based": True, "missionTime": m["time"]}

    sx, sz = route.start
    h0 = route.start_heading
    dx, dz = direction(h0)
    objs = [
        {"prefab": "main_camera", "position": [r2(sx - dx * 14), r2(start_y + 7), r2(sz - dz * 14)],
         "rotation": [0, h0, 0]},
        {"prefab": "mission_canvas"},
        {"prefab": "mission_core", "overrides": {"": {"components": {"Game_Manager": gm}}}},
        {"prefab": "mission_flight_ui"},
        {"prefab": "plane_activator"} if not activator else
        {"prefab": "plane_activator", "overrides": {"": {"components": {"plane_activator": activator}}}},
        {"prefab": "aircraft_fleet", "position": [sx, start_y, sz], "rotation": [0, h0, 0],
         "overrides": aircraft_over},
        {"name": "Field", "children": field.pieces},
        {"name": "MissionArea", "position": [r2(centre[0]), 0, r2(centre[1])]},
    ]
    if m.get("land"):
        objs.append(setting(m, route, centre, area))
    cps = []
    for i, (x, y, z, _) in enumerate(pts):
        o = {"prefab": "checkpoint_sprite", "name": "Checkpoint%d" % i, "position": [x, y, z],
             "overrides": {"": {"components": {"destroy_this": {"this_number": i}}}}}
        if i >= 2:
            o["active"] = False
        cps.append(o)
    objs.append({"name": "Checkpoints",
                 "components": [{"class": "Follow_Checkpoints",
                                 "fields": {"checkpoints": ["/Checkpoints/Checkpoint%d" % i for i in range(4)]}}],
                 "children": cps})
    rings = []
    for k, (leg, frac) in enumerate(m.get("rings", [(2, 0.5)])):
        x, z, h = route.leg_point(leg, frac)
        a = pts[leg - 1][1] if leg > 0 else 10
        b = pts[leg][1] if leg < 4 else 10
        rings.append(place("reward_ring", "RewardRing%d" % k, (x, r2((a + b) / 2), z), h))
    objs.append({"name": "Rewards", "children": rings})
    if m.get("seagull"):
        bx, bz = sx + dx * 36, sz + dz * 36
        objs.append({
            "name": "SeagullSequence", "active": False,
            "children": [
                {"name": "SeagullCamera", "tag": "MainCamera",
                 "position": [r2(sx + dz * 16 + dx * 18), r2(start_y + 6), r2(sz - dx * 16 + dz * 18)],
                 "rotation": [8, r2(h0 - 90), 0],
                 "components": [{"class": "Camera"}]},
                {"name": "Seagull", "tag": "segull", "position": [r2(bx), r2(start_y + 2), r2(bz)],
                 "components": [
                     {"class": "segal_mov",
                      "fields": {"target_obj": ["/Aircraft/Aircraft%d/StrikeRing" % i for i in range(7)]}},
                     {"class": "BoxCollider", "fields": {"is_trigger": True, "size": [1.5, 1.5, 1.5]}},
                     {"class": "MeshRenderer", "fields": {"mesh": "seagull"}}]}]})
    objs += [{"prefab": "sound_manager"}, {"prefab": "ads"}, {"prefab": "loader"}]
    return {"scene": "Mission %d" % n, "objects": objs}


def r(x, z, h):
    return Route(x, z, h)


# The missions. Legs: (turn, length, height); obstacles: see Obstacle.
MISSIONS = {
    1: None,  # the throttle tutorial, hand-made in mission01.json
    2: dict(place="Valley farm strip", landing="runway",
            route=r(0, 0, 0).leg(0, 380, 22).leg(70, 300, 30).leg(80, 300, 35).leg(70, 300, 25).final(40, 520),
            obstacles=[Obstacle("hill", 2, 0.5, 120), Obstacle("hill", 3, 0.5, -120)],
            task="Take off, pass the four sprites over the farmland and land on the strip in the valley.",
            setting="Golden early morning, the sun low in the east; a green farm valley between long slopes, patchwork fields, red barns and oaks, a dirt strip behind a hedge.",
            sky=Sky(zenith=(0.35, 0.55, 0.85), horizon=(0.95, 0.82, 0.62), sun_elevation=14, sun_bearing=80,
                sun=(1.0, 0.82, 0.58), ambient=(0.36, 0.34, 0.36), haze=1500, clouds=0.25,
                cloud_color=(1.0, 0.9, 0.8)),
            land=Land("valley", 220, scale=520, bearing=35, grass=(0.4, 0.58, 0.24), hill=(0.34, 0.52, 0.22), field=(0.78, 0.66, 0.3),
                      fields=0.55, fence=(0.22, 0.4, 0.18), runway=(0.42, 0.36, 0.28)),
            scenery=[Houses(18, "farm"), Grove(72, "oak"), Roads(110)]),
    3: dict(place="Lakeside meadows", landing="runway",
            route=r(0, 0, 0).leg(10, 400, 25).leg(60, 350, 30).leg(90, 350, 30).leg(70, 320, 25).final(30, 560),
            obstacles=[Obstacle("water", 1, 0.5, -160, size=(300, 420)),
                       Obstacle("water", 2, 0.6, 0, size=(160, 260)), Obstacle("tower", 2, 0.5, 70, height=60)],
            task="Fly the loop over the lake without touching the water and land on the meadow strip.",
            setting="Bright midday with fair-weather clouds; rolling green hills round a blue lake, birches on its shore, a stone jetty and a pale concrete strip.",
            sky=Sky(zenith=(0.16, 0.42, 0.85), horizon=(0.7, 0.84, 0.96), sun_elevation=62, sun_bearing=200,
                sun=(1.0, 0.98, 0.92), ambient=(0.4, 0.42, 0.46), haze=2400, clouds=0.45),
            land=Land("hills", 140, scale=700, seed=3, grass=(0.45, 0.68, 0.3), field=(0.86, 0.82, 0.4),
                      fields=0.25, shore=(0.7, 0.66, 0.5), fence=(0.9, 0.9, 0.86), runway=(0.58, 0.58, 0.55)),
            scenery=[Grove(81, "birch", spread=300), Houses(7, "town", seed=8), Quay((0.55, 0.5, 0.42))]),
    4: dict(place="Wind farm ridge", landing="runway",
            route=r(0, 0, 0).leg(0, 400, 25).leg(-70, 350, 35).leg(-80, 350, 40).leg(-70, 350, 30).final(-35, 560),
            obstacles=[Obstacle("turbine", 1, 0.35, 50), Obstacle("turbine", 1, 0.7, -50),
                       Obstacle("turbine", 2, 0.3, 50), Obstacle("turbine", 2, 0.7, -50),
                       Obstacle("turbine", 3, 0.5, 50), Obstacle("turbine", 3, 0.5, -50)],
            task="Weave between the wind turbines on the ridge, pass the four sprites and land on the strip.",
            setting="A windy, cloudy day in grey light; long heath ridges, a few pines and farms, a gravel strip.",
            sky=Sky(zenith=(0.42, 0.52, 0.66), horizon=(0.78, 0.8, 0.82), sun_elevation=35, sun_bearing=150,
                sun=(0.85, 0.86, 0.88), ambient=(0.46, 0.47, 0.5), haze=1800, clouds=0.7,
                cloud_color=(0.9, 0.91, 0.94)),
            land=Land("ridges", 260, scale=500, bearing=-70, seed=4, grass=(0.46, 0.5, 0.3),
                      rock=(0.5, 0.48, 0.44), field=(0.55, 0.42, 0.32), fields=0.2, fence=(0.5, 0.5, 0.52), runway=(0.4, 0.37, 0.33)),
            scenery=[Houses(5, "farm", seed=11), Grove(25, "pine", seed=6), Roads(140, (0.45, 0.42, 0.38))]),
    5: dict(place="Harbour town", landing="runway",
            route=r(0, 0, 10).leg(0, 420, 25).leg(75, 380, 30).leg(85, 380, 35).leg(60, 360, 28).final(40, 580),
            obstacles=[Obstacle("water", 1, 0.5, 0, size=(200, 320)), Obstacle("water", 2, 0.5, 0, size=(220, 320)),
                       Obstacle("crane", 1, 0.4, 55), Obstacle("crane", 1, 0.6, -55), Obstacle("crane", 2, 0.5, 55),
                       Obstacle("ship", 2, 0.5, -30, turn=90), Obstacle("crane", 3, 0.5, -55)],
            task="Fly over the harbour past the cranes and the moored ships and land on the airfield.",
            setting="Warm late afternoon; a harbour town of coloured houses along its quays, hills behind it and the open sea to the east.",
            sky=Sky(zenith=(0.3, 0.5, 0.82), horizon=(0.98, 0.78, 0.56), sun_elevation=18, sun_bearing=250,
                sun=(1.0, 0.8, 0.55), ambient=(0.4, 0.36, 0.38), haze=2000, clouds=0.3,
                cloud_color=(1.0, 0.86, 0.72)),
            land=Land("coast", 200, scale=500, bearing=100, seed=5, grass=(0.42, 0.56, 0.3),
                      shore=(0.8, 0.74, 0.58), fence=(0.75, 0.72, 0.66), runway=(0.3, 0.3, 0.32)),
            scenery=[Houses(43, "town", spread=260, seed=12), Quay(), Roads(120), Grove(18, "oak", seed=9)]),
    6: dict(place="Coastal time trial", landing="runway", time=220,
            route=r(0, 0, 0).leg(0, 450, 25).leg(60, 420, 30).leg(90, 420, 30).leg(80, 400, 25).final(30, 600),
            obstacles=[Obstacle("water", 2, 0.5, 160, size=(500, 600)), Obstacle("hill", 1, 0.5, -110),
                       Obstacle("hill", 3, 0.5, -110)],
            corridor=80,
            task="Beat the clock: all four sprites along the coast and a landing before the time runs out.",
            setting="Clear, hot and bright; sand dunes and a beach, palms and white houses, the sea to the east, a sandy strip.",
            sky=Sky(zenith=(0.08, 0.38, 0.82), horizon=(0.62, 0.82, 0.95), sun_elevation=55, sun_bearing=120,
                sun=(1.0, 0.97, 0.9), ambient=(0.42, 0.44, 0.48), haze=2600, clouds=0.1),
            land=Land("coast", 90, scale=420, bearing=90, seed=6, grass=(0.66, 0.64, 0.4), hill=(0.86, 0.78, 0.55),
                      shore=(0.9, 0.84, 0.62), field=(0.78, 0.74, 0.5), fields=0.3, fence=(0.95, 0.92, 0.8),
                      runway=(0.58, 0.55, 0.46)),
            scenery=[Grove(54, "palm", spread=350, seed=14), Houses(11, "desert", seed=15)]),
    7: dict(place="City rooftop", landing="rooftop",
            route=r(0, 0, 0).leg(0, 420, 30).leg(80, 380, 50).leg(80, 380, 55).leg(60, 380, 50).final(30, 540),
            obstacles=[Obstacle("building", 1, 0.5, 75, height=50), Obstacle("building", 2, 0.4, -75, height=60),
                       Obstacle("building", 2, 0.7, 75, height=45), Obstacle("building", 3, 0.5, -75, height=50)],
            task="Fly between the office blocks and stop on the helipad on top of the tallest roof.",
            setting="Hazy midday over a city; office blocks along the streets, a skyline all round, an asphalt strip.",
            sky=Sky(zenith=(0.4, 0.55, 0.75), horizon=(0.86, 0.8, 0.7), sun_elevation=48, sun_bearing=170,
                sun=(1.0, 0.94, 0.84), ambient=(0.42, 0.41, 0.42), haze=1100, haze_color=(0.8, 0.76, 0.68)),
            land=Land("flat", 60, scale=600, seed=7, grass=(0.44, 0.46, 0.4), field=(0.5, 0.5, 0.5),
                      fields=0.5, fence=(0.35, 0.36, 0.4), runway=(0.2, 0.2, 0.22)),
            scenery=[Houses(54, "city", spread=300, seed=16), Skyline(36, "towers", seed=17), Roads(100),
                     Grove(22, "oak", seed=18)]),
    8: dict(place="River bridge run", landing="runway",
            route=r(0, 0, 0).leg(0, 420, 22).leg(70, 420, 22).leg(90, 400, 35).leg(80, 420, 22).final(30, 600),
            obstacles=[Obstacle("water", 1, 0.5, 0, size=(70, 900)), Obstacle("bridge", 1, 0.5, 0, height=45),
                       Obstacle("water", 3, 0.5, 0, size=(70, 900)), Obstacle("bridge", 3, 0.5, 0, height=45)],
            corridor=70,
            task="Fly low under the two river bridges, pass the four sprites and land on the airfield.",
            setting="Autumn afternoon under broken cloud; a river valley of orange and red trees, farms and roads.",
            sky=Sky(zenith=(0.45, 0.52, 0.62), horizon=(0.86, 0.76, 0.62), sun_elevation=22, sun_bearing=220,
                sun=(0.98, 0.78, 0.52), ambient=(0.42, 0.38, 0.36), haze=1400, clouds=0.55,
                cloud_color=(0.92, 0.84, 0.78)),
            land=Land("valley", 180, scale=450, bearing=90, seed=8, grass=(0.5, 0.5, 0.24),
                      field=(0.66, 0.42, 0.2), fields=0.4, fence=(0.45, 0.32, 0.2), runway=(0.2, 0.2, 0.21)),
            scenery=[Grove(108, "autumn", spread=350, seed=19), Houses(11, "farm", seed=20), Roads(150)]),
    9: dict(place="Island hop", landing="island", sea=True,
            route=r(0, 0, 0).leg(0, 450, 30).leg(50, 450, 40).leg(70, 450, 45).leg(60, 450, 35).final(40, 620),
            obstacles=[Obstacle("ship", 1, 0.5, 70, turn=20), Obstacle("ship", 2, 0.5, -70, turn=160),
                       Obstacle("ship", 3, 0.5, 70, turn=0)],
            task="Leave the coast, fly past the ships at sea and land on the airstrip of the island.",
            setting="Tropical noon, deep blue sky; a turquoise sea with green islands, palms and a coral-sand strip.",
            sky=Sky(zenith=(0.05, 0.35, 0.85), horizon=(0.6, 0.86, 0.96), sun_elevation=70, sun_bearing=160,
                sun=(1.0, 0.98, 0.9), ambient=(0.42, 0.46, 0.5), haze=2800, clouds=0.3),
            land=Land("islands", 90, scale=380, seed=9, grass=(0.28, 0.6, 0.26), shore=(0.95, 0.9, 0.7),
                      fence=(0.9, 0.86, 0.7), runway=(0.6, 0.57, 0.5)),
            scenery=[Grove(54, "palm", spread=250, seed=21)]),
    10: dict(place="Seagull cliffs", landing="runway", seagull=True, airborne=True,
             route=r(0, 0, 0).leg(0, 450, 40).leg(70, 420, 40).leg(90, 420, 40).leg(70, 420, 30).final(30, 620),
             obstacles=[Obstacle("hill", 1, 0.5, 110), Obstacle("hill", 2, 0.5, -110)],
             task="A seagull strikes the aircraft in flight: regain control, pass the four sprites and land.",
             setting="Breezy, bright day; white sea cliffs to the south, pines, lighthouses on the cliffs, a grass strip.",
             sky=Sky(zenith=(0.3, 0.5, 0.78), horizon=(0.82, 0.88, 0.92), sun_elevation=30, sun_bearing=300,
                 sun=(0.95, 0.95, 0.92), ambient=(0.44, 0.46, 0.5), haze=2000, clouds=0.5),
             land=Land("coast", 170, scale=300, bearing=180, seed=10, grass=(0.4, 0.52, 0.32),
                       rock=(0.86, 0.86, 0.82), hill=(0.8, 0.8, 0.74), shore=(0.75, 0.72, 0.64), runway=(0.32, 0.42, 0.26)),
             scenery=[Grove(36, "pine", seed=22), Skyline(3, "lighthouses", bearing=180, seed=23)]),
    11: dict(place="Downtown slalom", landing="runway", time=220,
             route=r(0, 0, 0).leg(0, 450, 30).leg(-70, 420, 35).leg(-80, 420, 40).leg(-70, 420, 30).final(-40, 600),
             obstacles=[Obstacle("tower", 1, 0.45, 50, height=90), Obstacle("tower", 1, 0.75, -50, height=90),
                        Obstacle("tower", 2, 0.45, -50, height=100), Obstacle("tower", 2, 0.75, 50, height=100),
                        Obstacle("tower", 3, 0.45, 50, height=90), Obstacle("tower", 3, 0.75, -50, height=90)],
             corridor=60,
             task="Beat the clock through the downtown towers and land on the airfield.",
             setting="Dusk, the sun setting in the west; downtown towers black against an orange sky.",
             sky=Sky(zenith=(0.18, 0.16, 0.38), horizon=(0.98, 0.55, 0.3), sun_elevation=4, sun_bearing=270,
                 sun=(1.0, 0.58, 0.3), ambient=(0.3, 0.26, 0.36), haze=1600, haze_color=(0.78, 0.48, 0.4),
                 clouds=0.35, cloud_color=(0.95, 0.55, 0.5)),
             land=Land("flat", 50, scale=700, seed=11, grass=(0.36, 0.4, 0.3), field=(0.42, 0.42, 0.45),
                       fields=0.6, fence=(0.3, 0.3, 0.34), runway=(0.18, 0.18, 0.2)),
             scenery=[Houses(54, "city", spread=300, seed=24), Skyline(44, "towers", seed=25), Roads(90)]),
    12: dict(place="Carrier group", landing="ship", sea=True,
             route=r(0, 0, 0).leg(0, 450, 30).leg(60, 450, 35).leg(80, 450, 40).leg(70, 450, 30).final(40, 600),
             obstacles=[Obstacle("ship", 1, 0.5, -70, turn=30), Obstacle("ship", 2, 0.5, 70, turn=0),
                        Obstacle("ship", 3, 0.4, -80, turn=45)],
             task="Fly out over the fleet and stop on the landing deck of the ship.",
             setting="Overcast grey day at sea; a dull swell, low islands far off.",
             sky=Sky(zenith=(0.42, 0.46, 0.52), horizon=(0.66, 0.7, 0.74), sun_elevation=40, sun_bearing=30,
                 sun=(0.7, 0.72, 0.75), ambient=(0.48, 0.5, 0.54), haze=1300, clouds=0.9,
                 cloud_color=(0.78, 0.8, 0.83)),
             land=Land("islands", 40, scale=500, seed=12, grass=(0.3, 0.4, 0.3), shore=(0.6, 0.6, 0.56),
                       fence=(0.4, 0.42, 0.45), runway=(0.3, 0.34, 0.38)),
             scenery=[]),
    13: dict(place="Red canyon", landing="runway",
             route=r(0, 0, 0).leg(0, 450, 25).leg(50, 450, 25).leg(60, 450, 30).leg(70, 450, 25).final(60, 620),
             obstacles=[Obstacle("hill", 1, 0.5, 90), Obstacle("hill", 1, 0.5, -90), Obstacle("hill", 2, 0.5, 90),
                        Obstacle("hill", 2, 0.5, -90), Obstacle("hill", 3, 0.5, 90), Obstacle("hill", 3, 0.5, -90)],
             corridor=45,
             task="Stay low in the narrow canyon between the cliffs and land on the strip at its end.",
             setting="Desert noon; red rock mesas and stacks, cactus and adobe houses, a red dirt strip.",
             sky=Sky(zenith=(0.3, 0.5, 0.8), horizon=(0.96, 0.86, 0.7), sun_elevation=60, sun_bearing=140,
                 sun=(1.0, 0.92, 0.78), ambient=(0.46, 0.38, 0.34), haze=2400, haze_color=(0.92, 0.78, 0.62)),
             land=Land("mesas", 170, scale=380, seed=13, grass=(0.64, 0.43, 0.28), rock=(0.68, 0.32, 0.2), hill=(0.7, 0.36, 0.22),
                       shore=(0.8, 0.6, 0.4), field=(0.86, 0.66, 0.44), fields=0.3, fence=(0.6, 0.4, 0.28),
                       runway=(0.66, 0.5, 0.36)),
             scenery=[Grove(54, "cactus", spread=350, seed=26), Houses(7, "desert", seed=27),
                     Skyline(14, "stacks", seed=40)]),
    14: dict(place="Container port", landing="tower",
             route=r(0, 0, 0).leg(0, 450, 30).leg(-60, 450, 40).leg(-80, 450, 45).leg(-70, 450, 50).final(-40, 560),
             obstacles=[Obstacle("water", 2, 0.5, 0, size=(260, 500)), Obstacle("crane", 1, 0.3, 50),
                        Obstacle("crane", 1, 0.7, -50), Obstacle("crane", 2, 0.3, -50),
                        Obstacle("ship", 2, 0.6, 60, turn=0), Obstacle("crane", 3, 0.5, 50)],
             corridor=45,
             task="Thread past the cranes of the port and fly through the landing gate on the control tower.",
             setting="Hazy industrial morning; a container port with coloured stacks, sheds and quays, a yellow fence.",
             sky=Sky(zenith=(0.5, 0.56, 0.64), horizon=(0.84, 0.82, 0.78), sun_elevation=25, sun_bearing=100,
                 sun=(0.98, 0.9, 0.76), ambient=(0.44, 0.44, 0.46), haze=1000, haze_color=(0.78, 0.77, 0.74),
                 clouds=0.4, cloud_color=(0.88, 0.88, 0.88)),
             land=Land("hills", 110, scale=800, seed=14, grass=(0.42, 0.46, 0.36), field=(0.55, 0.55, 0.55),
                       fields=0.7, fence=(0.85, 0.7, 0.1), runway=(0.35, 0.35, 0.36)),
             scenery=[Houses(72, "containers", spread=300, seed=28), Houses(14, "shed", seed=29), Quay(),
                      Roads(110)]),
    15: dict(place="Rig at sea", landing="rig", sea=True,
             route=r(0, 0, 0).leg(0, 480, 30).leg(55, 480, 35).leg(75, 480, 40).leg(65, 480, 30).final(40, 620),
             obstacles=[Obstacle("ship", 1, 0.5, 70, turn=0), Obstacle("ship", 2, 0.5, -70, turn=90),
                        Obstacle("ship", 3, 0.5, 70, turn=180)],
             corridor=50,
             task="Fly far out to sea and stop on the helideck of the oil rig.",
             setting="Sunset at sea, orange sky; rigs on the horizon.",
             sky=Sky(zenith=(0.2, 0.25, 0.5), horizon=(1.0, 0.6, 0.32), sun_elevation=6, sun_bearing=250,
                 sun=(1.0, 0.64, 0.36), ambient=(0.34, 0.3, 0.36), haze=2400, haze_color=(0.9, 0.6, 0.45),
                 clouds=0.4, cloud_color=(1.0, 0.66, 0.5)),
             land=Land("islands", 30, scale=600, seed=15, grass=(0.3, 0.36, 0.3), shore=(0.5, 0.46, 0.4), runway=(0.34, 0.28, 0.26)),
             scenery=[Skyline(7, "rigs", seed=30)]),
    16: dict(place="Mountain pass", landing="runway",
             route=r(0, 0, 0).leg(0, 480, 30).leg(-55, 480, 45).leg(-70, 480, 55).leg(-65, 480, 40).final(-50, 640),
             obstacles=[Obstacle("hill", 1, 0.5, 80), Obstacle("hill", 1, 0.5, -80),
                        Obstacle("tower", 2, 0.4, 45, height=110), Obstacle("tower", 2, 0.6, -45, height=110),
                        Obstacle("hill", 3, 0.5, 80), Obstacle("hill", 3, 0.5, -80)],
             corridor=40,
             task="Cross the mountain pass between the peaks and the radio masts and land in the next valley.",
             setting="Crisp alpine day; snow-capped mountains all round, pine forest in the valley.",
             sky=Sky(zenith=(0.1, 0.32, 0.78), horizon=(0.72, 0.84, 0.96), sun_elevation=42, sun_bearing=190,
                 sun=(1.0, 0.98, 0.94), ambient=(0.4, 0.43, 0.5), haze=3200, clouds=0.2),
             land=Land("mountains", 700, scale=700, seed=16, grass=(0.3, 0.48, 0.24), rock=(0.46, 0.44, 0.42), hill=(0.42, 0.4, 0.38),
                       snow_height=330, fence=(0.36, 0.25, 0.16), runway=(0.3, 0.29, 0.28)),
             scenery=[Grove(126, "pine", spread=380, seed=31), Houses(5, "farm", seed=32)]),
    17: dict(place="Island chain time trial", landing="island", sea=True, time=250,
             route=r(0, 0, 0).leg(0, 500, 30).leg(60, 500, 35).leg(70, 500, 40).leg(60, 500, 30).final(45, 650),
             obstacles=[Obstacle("ship", 1, 0.4, 60, turn=0), Obstacle("ship", 2, 0.6, -60, turn=0),
                        Obstacle("ship", 3, 0.5, 60, turn=90)],
             corridor=50,
             task="Beat the clock across the island chain and land on the far island's strip.",
             setting="Afternoon with heaping cloud; a chain of steep green volcanic islands, dark sand and palms.",
             sky=Sky(zenith=(0.12, 0.4, 0.8), horizon=(0.75, 0.86, 0.9), sun_elevation=35, sun_bearing=60,
                 sun=(1.0, 0.92, 0.8), ambient=(0.4, 0.42, 0.46), haze=2200, clouds=0.55),
             land=Land("islands", 260, scale=330, seed=17, grass=(0.22, 0.46, 0.2), rock=(0.3, 0.28, 0.28),
                       shore=(0.42, 0.4, 0.38), fence=(0.3, 0.3, 0.3), runway=(0.25, 0.24, 0.24)),
             scenery=[Grove(43, "palm", spread=250, seed=33)]),
    18: dict(place="Skyline tower", landing="rooftop",
             route=r(0, 0, 0).leg(0, 480, 35).leg(70, 480, 50).leg(80, 480, 60).leg(70, 480, 50).final(35, 560),
             obstacles=[Obstacle("tower", 1, 0.45, 50, height=120), Obstacle("tower", 1, 0.75, -50, height=120),
                        Obstacle("tower", 2, 0.45, 50, height=130), Obstacle("tower", 2, 0.75, -50, height=130),
                        Obstacle("tower", 3, 0.6, 50, height=120), Obstacle("tower", 3, 0.6, -50, height=120)],
             corridor=40,
             task="Slalom between the skyscrapers and stop on the rooftop pad.",
             setting="Night falling over the city: a deep blue sky, dark towers all round, pale streets.",
             sky=Sky(zenith=(0.05, 0.08, 0.22), horizon=(0.32, 0.34, 0.55), sun_elevation=-4, sun_bearing=280,
                 sun=(0.5, 0.5, 0.7), ambient=(0.34, 0.35, 0.45), haze=1400, haze_color=(0.26, 0.28, 0.42)),
             land=Land("flat", 40, scale=700, seed=18, grass=(0.3, 0.34, 0.3), field=(0.36, 0.36, 0.4),
                       fields=0.6, fence=(0.6, 0.6, 0.2), runway=(0.16, 0.16, 0.18)),
             scenery=[Houses(54, "city", spread=300, seed=34), Skyline(50, "towers", seed=35), Roads(90, (0.5, 0.45, 0.3))]),
    19: dict(place="Storm coast", landing="ship", sea=True,
             route=r(0, 0, 0).leg(0, 500, 30).leg(-60, 500, 40).leg(-70, 500, 45).leg(-65, 500, 35).final(-40, 650),
             obstacles=[Obstacle("tower", 1, 0.5, 45, height=60), Obstacle("ship", 2, 0.4, 60, turn=0),
                        Obstacle("ship", 2, 0.7, -60, turn=0), Obstacle("tower", 3, 0.5, -45, height=60)],
             corridor=40,
             task="Pass the lighthouses and the ships in the storm and stop on the deck of the patrol ship.",
             setting="Storm: dark low cloud, rain haze, a black coast with lighthouses.",
             sky=Sky(zenith=(0.2, 0.22, 0.25), horizon=(0.38, 0.4, 0.42), sun_elevation=30, sun_bearing=330,
                 sun=(0.42, 0.44, 0.46), ambient=(0.4, 0.42, 0.44), haze=650, clouds=1.0,
                 cloud_color=(0.3, 0.31, 0.34)),
             land=Land("coast", 160, scale=300, bearing=0, seed=19, grass=(0.24, 0.32, 0.24),
                       rock=(0.3, 0.3, 0.3), shore=(0.36, 0.34, 0.3), fence=(0.3, 0.3, 0.3), runway=(0.17, 0.18, 0.19)),
             scenery=[Skyline(4, "lighthouses", bearing=0, seed=36)]),
    20: dict(place="Long haul to the rig", landing="rig", sea=True,
             route=r(0, 0, 0).leg(0, 560, 30).leg(55, 560, 40).leg(65, 560, 45).leg(60, 560, 35).final(45, 680),
             obstacles=[Obstacle("ship", 1, 0.3, 55, turn=0), Obstacle("ship", 1, 0.7, -55, turn=0),
                        Obstacle("ship", 2, 0.5, 55, turn=90), Obstacle("ship", 3, 0.3, -55, turn=0),
                        Obstacle("tower", 3, 0.7, 45, height=70)],
             corridor=35,
             task="The longest flight: cross the open sea past the shipping lane and stop on the rig's helideck.",
             setting="Bright hazy day on the open sea; rigs far off.",
             sky=Sky(zenith=(0.28, 0.48, 0.74), horizon=(0.86, 0.88, 0.86), sun_elevation=50, sun_bearing=80,
                 sun=(1.0, 0.96, 0.86), ambient=(0.44, 0.45, 0.48), haze=1500, haze_color=(0.84, 0.86, 0.86),
                 clouds=0.15),
             land=Land("islands", 20, scale=800, seed=20, grass=(0.35, 0.45, 0.3), shore=(0.7, 0.66, 0.56),
                       fence=(0.7, 0.7, 0.74), runway=(0.52, 0.52, 0.5)),
             scenery=[Skyline(4, "rigs", seed=37)]),
    21: dict(place="Grand finale", landing="rig", sea=True,
             route=r(0, 0, 0).leg(0, 560, 30).leg(-55, 560, 22).leg(-65, 560, 24).leg(-60, 560, 35).final(-45, 680),
             obstacles=[Obstacle("tower", 1, 0.45, 50, height=80), Obstacle("tower", 1, 0.75, -50, height=80),
                        Obstacle("bridge", 2, 0.5, 0, height=48), Obstacle("crane", 2, 0.25, 50),
                        Obstacle("ship", 3, 0.4, 50, turn=0), Obstacle("ship", 3, 0.7, -50, turn=0)],
             corridor=30,
             task="Everything at once: towers, a bridge, cranes and ships, then a stop on the rig helideck far out at sea.",
             setting="Pink sunset; a city coast to the north-east, rigs to the south.",
             sky=Sky(zenith=(0.3, 0.2, 0.45), horizon=(1.0, 0.62, 0.5), sun_elevation=9, sun_bearing=200,
                 sun=(1.0, 0.7, 0.5), ambient=(0.36, 0.3, 0.38), haze=2000, haze_color=(0.92, 0.6, 0.55),
                 clouds=0.5, cloud_color=(1.0, 0.62, 0.7)),
             land=Land("coast", 150, scale=400, bearing=220, seed=21, grass=(0.36, 0.44, 0.28),
                       shore=(0.8, 0.66, 0.56), fence=(0.8, 0.3, 0.25), runway=(0.22, 0.2, 0.24)),
             scenery=[Skyline(20, "towers", bearing=30, seed=38), Skyline(3, "rigs", bearing=200, seed=39)]),
}


# Mission 1 is hand-made (content/scenes/mission01.json); its row of the table.
MISSION_1_ROW = ("| 1 | Home airfield | 920 m, hill, sea nearby | airfield strip | throttle tutorial | Push the throttle up "
                 "to take off (the hand shows how) before the fence at the end of the runway, pass the four sprites "
                 "and land on the strip south-west of the airfield. | The renderer's plain daylight over green "
                 "ground, a hill and the sea nearby (its recording's state covers every object of the scene). |")

LANDINGS = {
    "runway": "airfield strip",
    "island": "island airstrip",
    "rooftop": "rooftop helipad (stop on it)",
    "ship": "ship's landing deck (stop on it)",
    "rig": "oil rig helideck (stop on it)",
    "tower": "gate on top of the control tower (fly through it)",
}


def table_row(n, m):
    route = m["route"]
    length = route_length(m)
    kinds = sorted({o.kind for o in m.get("obstacles", [])})
    extra = []
    if m.get("time"):
        extra.append("timed %d s" % m["time"])
    if m.get("seagull"):
        extra.append("seagull")
    if m.get("airborne"):
        extra.append("airborne start")
    if m.get("demo"):
        extra.append("throttle tutorial")
    if m.get("corridor"):
        extra.append("route zones %d m apart" % (2 * m["corridor"]))
    return "| %d | %s | %d m, %s | %s | %s | %s | %s |" % (
        n, m["place"], round(length / 10) * 10, ", ".join(kinds) if kinds else "open country",
        LANDINGS[m["landing"]], ", ".join(extra) if extra else "-", m["task"], m["setting"])


TABLE_HEAD = """# The 21 missions

Written by scripts/make_fields.py together with the mission scenes (mission 1 is hand-made); do
not edit by hand. Every mission has four checkpoint sprites (the first two shown at the start,
the next two revealed as they are passed), a reward ring, a mission area, a fence round the
departure airfield (no landing target can be reached by taxiing) and a fuel tank that
lasts a good flight of its route without the low-fuel alert (in mission 1 the alert comes once,
so the tutorial shows the refuel). Route: length from the start through the four sprites to the landing target, and what
stands along it. Stars: four sprites give three stars. Setting: the sky, light, land and scenery
of the place (scripts/field_places.py); relief rises only beyond the mission's reach, and the
scenery in reach is low, solid and kept off the route.

| Mission | Place | Route | Landing | Kind | What the player must do | Setting |
|---|---|---|---|---|---|---|
"""


# The scene list: the start-up scene, the menu, then mission N as scene N + 1.
SCENE_LIST = [("Startup", "startup.json"), ("Menu", "menu.json")] + [
    ("Mission %d" % n, "mission%02d.json" % n) for n in sorted(MISSIONS)]
# The scenes made by hand; every other scene file and table in content/scenes is written here.
HAND_MADE = ["scenes/startup.json", "scenes/menu.json", "scenes/mission01.json"]


def scene_text(scene):
    """The scene as indented JSON, with each list of numbers on one line (the terrain's long ones
    without spaces)."""
    long_lists = []

    def pack(o):
        if isinstance(o, dict):
            return {k: pack(v) for k, v in o.items()}
        if isinstance(o, list):
            if o and all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in o):
                long_lists.append(json.dumps(o, separators=(",", ":")) if len(o) > 64 else json.dumps(o))
                return "@@list%d@@" % (len(long_lists) - 1)
            return [pack(v) for v in o]
        return o

    text = json.dumps(pack(scene), indent=2)
    for i, packed in enumerate(long_lists):
        text = text.replace('"@@list%d@@"' % i, packed)
    return text + "\n"


def outputs():
    """Every file this script writes, as text by path under the content folder."""
    rows = [MISSION_1_ROW]
    files = {}
    for n, m in sorted(MISSIONS.items()):
        if m is None:
            continue
        files["scenes/mission%02d.json" % n] = scene_text(mission_objects(n, m))
        rows.append(table_row(n, m))
    files["scenes/MISSIONS.md"] = TABLE_HEAD + "\n".join(rows) + "\n"
    index = {"scenes": [{"name": name, "file": file} for name, file in SCENE_LIST]}
    files["scenes/index.json"] = json.dumps(index, indent=2) + "\n"
    return files


if __name__ == "__main__":
    sys.exit(run("scripts/make_fields.py", outputs(), owned=[("scenes", ["*.json", "*.md"])], hand_made=HAND_MADE))
