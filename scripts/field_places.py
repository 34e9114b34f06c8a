"""The settings of the mission fields (used by scripts/make_fields.py): each mission's sky and light,
its land and the scenery along its route.

A setting is described in the mission list beside the route:

  sky=Sky(...)       the light and air: sky colours, the sun's height, bearing and colour, haze and
                     clouds; written as an Atmosphere the renderer reads.
  land=Land(...)     the ground as a grid of heights (a TerrainRenderer): flat and solid where the
                     aircraft can fly (the field's ground or sea collider carries it), with relief
                     (hills, ridges, mountains, mesas, a coast, islands) rising only beyond the
                     mission's reach, and its colours (grass, fields, rock, shore, snow).
  scenery=[...]      what stands along the route: trees, houses, sheds, container stacks, roads,
                     quays, towers of a skyline, distant rigs. Scenery inside the reach is solid (a
                     box collider tagged Environment), no taller than TALLEST_SOLID and kept
                     SCENERY_CLEARANCE metres from every leg of the route, the airfield and the
                     approach to the landing target; scenery beyond the reach is backdrop and has no
                     collider.

The reach: how far from the mission area's centre an aircraft can get, the area's radius plus what
it can fly in the seconds the boundary rule allows outside it.
"""

import math
from dataclasses import dataclass

# Metres beyond the mission area's radius that an aircraft may still reach (five seconds outside at
# a fast pace, with room to spare); relief and backdrop start there.
REACH_MARGIN = 320
# Metres over which the relief rises from the flat play ground to its full height.
RELIEF_RAMP = 350
# The terrain grid: TERRAIN_SIZE metres square round the field's origin, TERRAIN_SAMPLES a side.
TERRAIN_SIZE = 6400
TERRAIN_SAMPLES = 97
# Solid scenery in reach: no taller than this (the bot looks ahead from its flight height, never
# below 20 m on the legs), and this far from the route's legs, the airfield and the final approach.
TALLEST_SOLID = 16
SCENERY_CLEARANCE = 90
APPROACH_CLEARANCE = 140
# A land coast's share of its relief that goes below the sea (its sea is a look beyond the reach).
COAST_DEPTH = 0.05
# The sea's and the lakes' top face; a sea field's land and floor.
SEA_TOP = 0.5
SEA_FLOOR = -9.0


def r1(v):
    return round(v, 1)


def r2(v):
    return round(v, 2)


def r3(v):
    return round(v, 3)


@dataclass(frozen=True)
class Sky:
    """The light and air of a place. Colours are (r, g, b) in 0..1; the sun's elevation and bearing
    in degrees (bearing clockwise from +z, the way headings turn)."""
    zenith: tuple
    horizon: tuple
    sun_elevation: float
    sun_bearing: float
    sun: tuple = (1.0, 0.96, 0.88)  # the sun's light on lit faces
    ambient: tuple = (0.38, 0.38, 0.4)  # light from the sky on every face
    haze: float = 1600  # metres at which the haze hides two thirds
    haze_color: tuple = None  # the horizon's colour when None
    clouds: float = 0.0  # share of the sky covered
    cloud_color: tuple = (1.0, 1.0, 1.0)

    def atmosphere(self):
        e, b = math.radians(self.sun_elevation), math.radians(self.sun_bearing)
        sun_dir = [r3(math.sin(b) * math.cos(e)), r3(math.sin(e)), r3(math.cos(b) * math.cos(e))]
        haze = self.haze_color or self.horizon
        return {"zenith": col(self.zenith), "horizon": col(self.horizon), "below": col(haze),
                "fog": col(haze), "fog_distance": self.haze, "sun_direction": sun_dir,
                "sun_color": col(self.sun), "ambient": col(self.ambient), "clouds": self.clouds,
                "cloud_color": col(self.cloud_color), "draw_distance": 4200}


def col(c):
    return [r3(v) for v in c] + [1]


@dataclass(frozen=True)
class Land:
    """The ground's relief and colours. relief: hills, valley, ridges, mountains, mesas, coast,
    islands or flat; height: the relief's tallest metres; scale: the size of its features in metres;
    bearing: the direction a valley or ridges run, or the side the open sea lies on for a coast;
    fields: how much of the flat ground is patchwork (0 to 1); seed: varies the relief."""
    relief: str
    height: float
    scale: float = 600
    bearing: float = 0
    seed: int = 1
    grass: tuple = (0.36, 0.56, 0.26)
    field: tuple = (0.62, 0.6, 0.3)
    rock: tuple = (0.45, 0.42, 0.38)
    shore: tuple = (0.76, 0.7, 0.52)
    snow_height: float = None
    fields: float = 0.0
    hill: tuple = None  # the colour of the field's hills (None: their own green)
    fence: tuple = (0.56, 0.52, 0.44)  # the airfield fence's colour
    runway: tuple = None  # the runway's colour (None: asphalt)


# ---- noise: value noise on an integer lattice, the same on every machine ----

def _hash(ix, iz, seed):
    h = (ix * 374761393 + iz * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def _smooth(t):
    return t * t * (3 - 2 * t)


def noise(x, z, seed):
    ix, iz = math.floor(x), math.floor(z)
    fx, fz = _smooth(x - ix), _smooth(z - iz)
    a, b = _hash(ix, iz, seed), _hash(ix + 1, iz, seed)
    c, d = _hash(ix, iz + 1, seed), _hash(ix + 1, iz + 1, seed)
    return (a + (b - a) * fx) * (1 - fz) + (c + (d - c) * fx) * fz


def fbm(x, z, seed, octaves=4):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += amp * noise(x, z, seed + o * 17)
        norm += amp
        x, z, amp = x * 2.03 + 5.2, z * 2.03 + 1.3, amp * 0.5
    return total / norm


def ramp(t):
    t = min(max(t, 0.0), 1.0)
    return _smooth(t)


def _direction(bearing):
    b = math.radians(bearing)
    return math.sin(b), math.cos(b)


class Ground:
    """Heights of a land at world points: flat (at the base) within `reach` of `centre`."""

    def __init__(self, land, centre, reach, sea):
        self.land, self.centre, self.reach, self.sea = land, centre, reach, sea
        self.base = SEA_FLOOR if sea else 0.0
        self.axis = _direction(land.bearing)

    def relief(self, x, z):
        """The relief's height before the flat play ground is cut out of it (0 to 1 of its height)."""
        L = self.land
        s = L.scale
        u, v = x / s, z / s
        n = fbm(u, v, L.seed)
        ax, az = self.axis
        cx, cz = x - self.centre[0], z - self.centre[1]
        along, across = cx * ax + cz * az, cx * az - cz * ax
        if L.relief == "hills":
            return n
        if L.relief == "valley":
            # Slopes rising either side of a valley that runs along the bearing.
            return ramp(abs(across) / (2.5 * s)) * (0.55 + 0.45 * n)
        if L.relief == "ridges":
            k = 1.0 - abs(2 * fbm(across / s, along / (4 * s), L.seed, 3) - 1)
            return k * k * (0.6 + 0.4 * n)
        if L.relief == "mountains":
            k = 1.0 - abs(2 * fbm(u * 0.8, v * 0.8, L.seed + 5, 4) - 1)
            return 0.35 * n + 0.65 * k * k
        if L.relief == "mesas":
            # Flat-topped buttes with sheer sides: the noise in three steps.
            return min(math.floor(n * 5.0 - 1.2), 3) / 3.0 if n * 5.0 - 1.2 > 0 else 0.0
        if L.relief == "coast":
            # Land rising away from the open sea, which lies on the bearing's side.
            return ramp(-along / (3 * s) + 0.35) * (0.4 + 0.6 * n) - COAST_DEPTH * ramp(along / s - 0.2)
        if L.relief == "islands":
            return max(0.0, (n - 0.52) / 0.48) ** 0.8
        if L.relief == "flat":
            return 0.25 * n
        raise ValueError(L.relief)

    def height(self, x, z):
        d = math.sqrt((x - self.centre[0]) ** 2 + (z - self.centre[1]) ** 2)
        rise = ramp((d - self.reach) / RELIEF_RAMP)
        if rise <= 0.0:
            return self.base
        top = self.land.height
        if self.sea:
            # Sea floor rising into coasts and islands above the water.
            return self.base + rise * self.relief(x, z) * (top - self.base)
        r = self.relief(x, z)
        # Below zero a coast goes down to its sea floor, not scaled by the relief's height.
        return rise * (r * top if r >= 0 else r / COAST_DEPTH * -SEA_FLOOR)

    def tint(self, x, z):
        """Patchwork: fields in blocks on the flat ground."""
        if self.land.fields <= 0:
            return 0.0
        cell = 140.0
        ix, iz = math.floor(x / cell), math.floor(z / cell)
        h = _hash(ix, iz, self.land.seed + 99)
        return r2(0.55 + 0.45 * h / self.land.fields) if h < self.land.fields else 0


def terrain_object(land, centre, reach, sea):
    g = Ground(land, centre, reach, sea)
    n = TERRAIN_SAMPLES
    step = TERRAIN_SIZE / (n - 1)
    heights, tints = [], []
    for j in range(n):
        for i in range(n):
            x, z = -TERRAIN_SIZE / 2 + i * step, -TERRAIN_SIZE / 2 + j * step
            h = r1(g.height(x, z))
            heights.append(int(h) if h == int(h) else h)
            tints.append(g.tint(x, z))
    fields = {"size": [TERRAIN_SIZE, TERRAIN_SIZE], "columns": n, "rows": n, "heights": heights,
              "grass": col(land.grass), "field": col(land.field), "rock": col(land.rock),
              "shore": col(land.shore), "shore_height": (SEA_TOP + 2.5) if sea else -1.5}
    if any(tints):
        fields["tints"] = tints
    if land.snow_height is not None:
        fields["snow_height"] = land.snow_height
    return {"name": "Land", "components": [{"class": "TerrainRenderer", "fields": fields}]}, g


# ---- scenery ----

@dataclass(frozen=True)
class Grove:
    """Trees scattered over the ground along the route: count of them, kind (oak, pine, birch,
    palm, autumn, cactus), spread (metres round the route they may stand)."""
    count: int
    kind: str = "oak"
    spread: float = 400
    seed: int = 3


@dataclass(frozen=True)
class Houses:
    """Low buildings: count, kind (farm, town, shed, containers, city), spread as for Grove."""
    count: int
    kind: str = "farm"
    spread: float = 400
    seed: int = 5


@dataclass(frozen=True)
class Skyline:
    """Backdrop: tall things beyond the reach, count of them in a band on the bearing's side (None:
    all round). kind: towers (a city), rigs, lighthouses, stacks (of red rock)."""
    count: int
    kind: str = "towers"
    bearing: float = None
    seed: int = 7


@dataclass(frozen=True)
class Roads:
    """Roads on the ground: a road beside each leg of the route, offset to its side (metres)."""
    offset: float = 130
    color: tuple = (0.3, 0.3, 0.32)


@dataclass(frozen=True)
class Quay:
    """Stone quays along the long sides of each lake or basin of the field."""
    color: tuple = (0.62, 0.6, 0.56)


# Trees: trunk colour, crown look and colour, crown shape (height, width), trunk height.
TREES = {
    "oak": ((0.4, 0.28, 0.16), "tree_round", (0.24, 0.45, 0.18), (8, 8), 4),
    "birch": ((0.85, 0.85, 0.8), "tree_round", (0.45, 0.62, 0.25), (7, 5), 5),
    "autumn": ((0.38, 0.26, 0.16), "tree_round", (0.86, 0.44, 0.12), (8, 8), 4),
    "pine": ((0.35, 0.24, 0.15), "tree_pine", (0.13, 0.3, 0.16), (12, 6), 2),
    "palm": ((0.55, 0.42, 0.26), "tree_palm", (0.25, 0.55, 0.2), (3, 9), 9),
    "cactus": ((0.3, 0.5, 0.25), "tree_round", (0.3, 0.5, 0.25), (4, 1.6), 3),
}

# Houses: (width, depth, height) ranges and wall colours; roof colour; a roof on top or not.
HOUSES = {
    "farm": ((12, 22), (8, 14), (5, 8), [(0.7, 0.16, 0.12), (0.9, 0.88, 0.8), (0.8, 0.7, 0.5)],
             (0.35, 0.2, 0.15), True),
    "town": ((10, 16), (10, 16), (7, 10), [(0.95, 0.8, 0.5), (0.9, 0.5, 0.4), (0.6, 0.75, 0.85),
                                          (0.95, 0.95, 0.9), (0.7, 0.85, 0.6)], (0.6, 0.25, 0.18), True),
    "shed": ((20, 40), (14, 24), (6, 10), [(0.6, 0.62, 0.65), (0.45, 0.5, 0.55)], (0.3, 0.32, 0.35), False),
    "containers": ((12, 12), (28, 28), (5, 13), [(0.8, 0.2, 0.15), (0.15, 0.35, 0.7), (0.2, 0.6, 0.3),
                                                 (0.9, 0.6, 0.1), (0.6, 0.6, 0.62)], None, False),
    "city": ((20, 34), (20, 34), (9, 15), [(0.55, 0.58, 0.62), (0.72, 0.68, 0.6), (0.4, 0.45, 0.52)],
             (0.3, 0.3, 0.33), False),
    "desert": ((8, 14), (8, 14), (4, 6), [(0.82, 0.66, 0.46), (0.75, 0.55, 0.4)], None, False),
}


class Rng:
    """A small deterministic random stream (no dependence on Python's own generator)."""

    def __init__(self, seed):
        self.n = seed * 7919 + 13

    def next(self):
        self.n += 1
        return _hash(self.n, self.n * 31 + 7, 4242)

    def uniform(self, a, b):
        return a + (b - a) * self.next()

    def pick(self, items):
        return items[min(int(self.next() * len(items)), len(items) - 1)]


def segment_distance(p, a, b):
    ax, az = b[0] - a[0], b[1] - a[1]
    L = ax * ax + az * az
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / L))
    x, z = a[0] + ax * t - p[0], a[1] + az * t - p[1]
    return math.sqrt(x * x + z * z)


class Keepout:
    """Where solid scenery may not stand: near the legs, the airfield, the approach and the
    landing target, on water and on the field's own obstacles."""

    def __init__(self, route, water, obstacles):
        self.segments = []
        pts = [route.start] + [(p[0], p[2]) for p in route.points] + [route.target]
        for a, b in zip(pts, pts[1:]):
            self.segments.append((a, b, SCENERY_CLEARANCE))
        dx, dz = _direction(route.start_heading)
        s = route.start
        # The airfield: from behind the start to past the runway's end.
        self.segments.append(((s[0] - dx * 80, s[1] - dz * 80), (s[0] + dx * 560, s[1] + dz * 560), 110))
        tx, tz = route.target
        tdx, tdz = _direction(route.target_heading)
        self.segments.append(((tx - tdx * 700, tz - tdz * 700), (tx + tdx * 400, tz + tdz * 400),
                              APPROACH_CLEARANCE))
        self.water = water  # (x, z, heading, width, length)
        self.obstacles = obstacles  # (x, z, radius)

    def allows(self, x, z, radius):
        for a, b, clear in self.segments:
            if segment_distance((x, z), a, b) < clear + radius:
                return False
        for wx, wz, h, w, l in self.water:
            dx, dz = _direction(h)
            along = (x - wx) * dx + (z - wz) * dz
            across = (x - wx) * dz - (z - wz) * dx
            if abs(along) < l / 2 + radius + 8 and abs(across) < w / 2 + radius + 8:
                return False
        for ox, oz, orad in self.obstacles:
            if math.sqrt((x - ox) ** 2 + (z - oz) ** 2) < orad + radius + 15:
                return False
        return True


def solid(name, pos, size, parts, rotation=0):
    """A solid piece of scenery: its box collider from the ground up, its look in parts."""
    return {"name": name, "tag": "Environment", "position": [r2(pos[0]), 0, r2(pos[1])],
            "rotation": [0, r1(rotation), 0],
            "components": [{"class": "BoxCollider", "fields": {"size": [r2(s) for s in size],
                                                               "center": [0, r2(size[1] / 2), 0]}}],
            "children": parts}


def look(name, mesh, pos, scale, color):
    return {"name": name, "position": [r2(v) for v in pos], "scale": [r2(v) for v in scale],
            "components": [{"class": "MeshRenderer", "fields": {"mesh": mesh, "material_color": col(color)}}]}


def tree_parts(kind, k):
    trunk_c, crown, crown_c, (ch, cw), th = TREES[kind]
    ch, cw, th = ch * k, cw * k, th * k
    girth = cw if kind == "cactus" else max(cw * 0.12, 0.5)
    parts = [look("Trunk", "cylinder", (0, th / 2, 0), (girth, th, girth), trunk_c)]
    # Round crowns sink a little onto their trunk; a palm's sits on its top.
    sink = 0.0 if kind == "palm" else 0.3 * ch
    parts.append(look("Crown", crown, (0, th + ch / 2 - sink, 0), (cw, ch, cw), crown_c))
    return parts, th + ch - sink, cw


def house_parts(kind, rng):
    (w0, w1), (d0, d1), (h0, h1), walls, roof, pitched = HOUSES[kind]
    w, d, h = rng.uniform(w0, w1), rng.uniform(d0, d1), rng.uniform(h0, h1)
    parts = [look("Walls", "box", (0, h / 2, 0), (w, h, d), rng.pick(walls))]
    top = h
    if pitched:
        rh = min(w, d) * 0.35
        parts.append(look("Roof", "roof_prism", (0, h + rh / 2, 0), (w * 1.06, rh, d * 1.06), roof))
        top += rh
    elif roof:
        parts.append(look("Roof", "box", (0, h + 0.3, 0), (w * 0.9, 0.6, d * 0.9), roof))
        top += 0.6
    return parts, (w, top, d)


def scatter_points(route, spread, rng, count, tries=40):
    """Candidate places along the route, within `spread` of it."""
    pts = [route.start] + [(p[0], p[2]) for p in route.points] + [route.target]
    for _ in range(count * tries):
        i = min(int(rng.next() * (len(pts) - 1)), len(pts) - 2)
        t = rng.next()
        a, b = pts[i], pts[i + 1]
        x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        ang = rng.uniform(0, 2 * math.pi)
        dist = rng.uniform(SCENERY_CLEARANCE, SCENERY_CLEARANCE + spread)
        yield x + math.cos(ang) * dist, z + math.sin(ang) * dist


def scenery_objects(items, route, keepout, centre, reach, sea_level_land, height):
    """The scenery's objects. `sea_level_land(x, z)`: whether there is ground to stand on there in
    reach; `height(x, z)`: the terrain's height (for the backdrop)."""
    objs = []
    counts = {}

    def name(base):
        counts[base] = counts.get(base, 0) + 1
        return "%s%d" % (base, counts[base])

    def in_reach(x, z, r=0.0):
        return math.sqrt((x - centre[0]) ** 2 + (z - centre[1]) ** 2) < reach + r

    for item in items:
        if isinstance(item, Grove):
            rng = Rng(item.seed)
            placed = 0
            for x, z in scatter_points(route, item.spread, rng, item.count):
                if placed >= item.count:
                    break
                k = rng.uniform(0.8, 1.25)
                parts, top, width = tree_parts(item.kind, k)
                if not in_reach(x, z) or not sea_level_land(x, z) or not keepout.allows(x, z, width):
                    continue
                assert top <= TALLEST_SOLID
                objs.append(solid(name("Tree"), (x, z), (width * 0.7, top, width * 0.7), parts))
                keepout.obstacles.append((x, z, width / 2))
                placed += 1
        elif isinstance(item, Houses):
            rng = Rng(item.seed)
            placed = 0
            for x, z in scatter_points(route, item.spread, rng, item.count):
                if placed >= item.count:
                    break
                parts, size = house_parts(item.kind, rng)
                radius = math.sqrt(size[0] ** 2 + size[2] ** 2) / 2
                if not in_reach(x, z) or not sea_level_land(x, z) or not keepout.allows(x, z, radius):
                    continue
                assert size[1] <= TALLEST_SOLID
                objs.append(solid(name("House"), (x, z), size, parts, rotation=rng.pick([0, 90, 30, 60]) +
                                  route.start_heading))
                keepout.obstacles.append((x, z, radius))
                placed += 1
        elif isinstance(item, Skyline):
            rng = Rng(item.seed)
            for k in range(item.count):
                if item.bearing is None:
                    bearing = 360.0 * (k + rng.next() * 0.6) / item.count
                else:
                    bearing = item.bearing + rng.uniform(-35, 35)
                dx, dz = _direction(bearing)
                dist = reach + rng.uniform(120, 700)
                x, z = centre[0] + dx * dist, centre[1] + dz * dist
                objs.append(backdrop(item.kind, name("Backdrop"), x, z, rng, height(x, z)))
        elif isinstance(item, Roads):
            objs += roads(item, route, centre, reach, keepout, name)
        elif isinstance(item, Quay):
            for wx, wz, h, w, l in keepout.water:
                dx, dz = _direction(h)
                for side in (-1, 1):
                    x, z = wx + dz * side * (w / 2 + 6), wz - dx * side * (w / 2 + 6)
                    # A quay is the ground's edge, flat: its top stays at the ground's height.
                    objs.append(look(name("Quay"), "quay", (x, 0.02, z), (12, 1, l), item.color) |
                                {"rotation": [0, r1(h), 0]})
        else:
            raise ValueError(item)
    return objs


def backdrop(kind, nm, x, z, rng, ground):
    """A tall piece beyond the reach: only a look."""
    if kind == "towers":
        w, h = rng.uniform(30, 60), rng.uniform(70, 220)
        c = rng.pick([(0.55, 0.6, 0.68), (0.7, 0.72, 0.75), (0.35, 0.42, 0.5), (0.8, 0.76, 0.66)])
        parts = [look("Block", "box", (0, h / 2, 0), (w, h, w * rng.uniform(0.7, 1.3)), c)]
    elif kind == "rigs":
        parts = [look("Legs", "box", (0, 12, 0), (34, 24, 34), (0.35, 0.35, 0.38)),
                 look("Deck", "box", (0, 26, 0), (56, 4, 56), (0.75, 0.6, 0.2)),
                 look("Derrick", "cone", (-14, 52, -14), (10, 48, 10), (0.8, 0.8, 0.82))]
    elif kind == "lighthouses":
        parts = [look("Tower", "cylinder", (0, 18, 0), (8, 36, 8), (0.95, 0.95, 0.95)),
                 look("Band", "cylinder", (0, 22, 0), (8.3, 3, 8.3), (0.85, 0.15, 0.12)),
                 look("Lamp", "sphere", (0, 38, 0), (6, 5, 6), (1.0, 0.95, 0.6))]
    elif kind == "stacks":
        w, h = rng.uniform(40, 90), rng.uniform(60, 160)
        parts = [look("Rock", "mound", (0, h / 2, 0), (w, h, w * 0.8), (0.72, 0.4, 0.25))]
    else:
        raise ValueError(kind)
    return {"name": nm, "position": [r2(x), r1(max(ground, 0.0)), r2(z)],
            "rotation": [0, r1(rng.uniform(0, 90)), 0], "children": parts}


def roads(item, route, centre, reach, keepout, name):
    """Flat roads: beside each leg, and a street grid round the centre. Paint on the ground, no
    collider (the ground under them is solid)."""
    objs = []
    pts = [route.start] + [(p[0], p[2]) for p in route.points] + [route.target]
    for i, (a, b) in enumerate(zip(pts, pts[1:])):
        if i == 0:
            continue  # the airfield's own leg
        h = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
        dx, dz = _direction(h)
        L = math.sqrt((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2)
        x = (a[0] + b[0]) / 2 + dz * item.offset
        z = (a[1] + b[1]) / 2 - dx * item.offset
        ends = [(x + dx * t * (L / 2 + 150), z + dz * t * (L / 2 + 150)) for t in (-1, -0.5, 0, 0.5, 1)]
        # Roads keep off the runways (paint on paint would flicker) and out of the water.
        clear = all(segment_distance(e, *keepout.segments[-2][:2]) > 70 and
                    segment_distance(e, *keepout.segments[-1][:2]) > 70 for e in ends)
        if clear and not any(inside_water(x, z, w) for w in keepout.water):
            objs.append(look(name("Road"), "road", (x, 0.02, z), (12, 1, L + 300), item.color) |
                        {"rotation": [0, r1(h), 0]})
    return objs


def inside_water(x, z, w):
    wx, wz, h, width, length = w
    dx, dz = _direction(h)
    along = (x - wx) * dx + (z - wz) * dz
    across = (x - wx) * dz - (z - wz) * dx
    return abs(along) < length / 2 and abs(across) < width / 2
