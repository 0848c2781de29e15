from lib import *

# ------------------------------------------------------------------ clouds
def puffed(shapes, fill=CLOUD):
    """One merged shape with a single Ink edge: the shapes drawn fat in Ink, then in the fill."""
    out = [e.svg(fill=INK, stroke=INK, sw=OUT * 2) for e in shapes]
    out += [e.svg(fill=fill, sw=0) for e in shapes]
    return "\n".join(out)


def cloud(W, H, puffs):
    """A drifting cloud: puffs are (cx, cy, r) over a flat, rounded base."""
    base_y = H - 16
    shapes = [circle(x, y, r) for x, y, r in puffs]
    left = min(x - r for x, y, r in puffs) + 8
    right = max(x + r for x, y, r in puffs) - 8
    shapes.append(rect(left, base_y - 44, right - left, 44, 22))
    glint = path(f"M{f(puffs[0][0] - puffs[0][2] * 0.45)} {f(puffs[0][1] - puffs[0][2] * 0.2)} "
                 f"Q{f(puffs[0][0] - puffs[0][2] * 0.2)} {f(puffs[0][1] - puffs[0][2] * 0.7)} "
                 f"{f(puffs[0][0] + puffs[0][2] * 0.25)} {f(puffs[0][1] - puffs[0][2] * 0.72)}",
                 [(0, 0), (1, 1)], None, sw=8, stroke=CONCRETE, opacity=0.9)
    underside = rect(left + 14, base_y - 16, right - left - 28, 10, 5, CONCRETE, sw=0)
    return doc(W, H, puffed(shapes) + "\n" + underside.svg() + "\n" + glint.svg())


def cloud_sprites():
    S = {}
    S["scenery/cloud_1"] = cloud(250, 130, [(70, 76, 38), (128, 58, 46), (184, 80, 34)])
    S["scenery/cloud_2"] = cloud(300, 140, [(64, 92, 32), (118, 66, 44), (180, 56, 40), (236, 90, 30)])
    S["scenery/cloud_3"] = cloud(200, 120, [(70, 70, 36), (132, 76, 32)])
    S["scenery/cloud_4"] = cloud(280, 150, [(72, 98, 36), (140, 62, 52), (210, 96, 34)])
    S["scenery/cloud_big"] = cloud(460, 190, [(80, 126, 44), (150, 90, 58), (240, 70, 64), (330, 98, 52),
                                              (398, 132, 36)])
    return S


# ------------------------------------------------------------------ background traffic
def small_wheel(cx, cy, r=15):
    return [circle(cx, cy, r, TYRE, sw=5), circle(cx, cy, r * 0.45, CONCRETE, sw=4)]


def car(W, H, body, cabin, windows, color, wheels, extra=()):
    """A small car facing right with its wheels drawn in: background traffic never turns them."""
    els = [rpoly(body, 14, color), *[rpoly(c, 12, color) for c in cabin]]
    els += [rpoly(w, 8, GLASS, sw=5) for w in windows]
    x0 = min(p[0] for p in body); x1 = max(p[0] for p in body)
    yb = max(p[1] for p in body)
    els.append(sh(rect(x0 + 6, yb - 16, x1 - x0 - 12, 12, 6)))
    els.append(hl(x0 + 14, min(p[1] for p in body) + 6, (x1 - x0) * 0.45, 6))
    els += list(extra)
    els.append(circle(x1 - 8, yb - 26, 6, LAMP, sw=4))
    for x in wheels:
        els += small_wheel(x, yb)
    return doc(W, H, render(els))


def traffic_sprites():
    S = {}
    # sedan: Sky, a domed cabin
    S["scenery/car_sedan"] = car(
        150, 90, [(8, 72), (10, 46), (34, 40), (138, 42), (142, 72)],
        [[(40, 44), (54, 14), (104, 14), (122, 44)]],
        [[(56, 40), (64, 22), (80, 22), (80, 40)], [(88, 40), (88, 22), (100, 22), (112, 40)]],
        SKY, (38, 114))
    # van: Sun, a tall box
    S["scenery/car_van"] = car(
        160, 100, [(8, 82), (8, 14), (110, 14), (128, 44), (150, 50), (152, 82)],
        [],
        [[(112, 22), (124, 44), (112, 44)], [(22, 26), (62, 26), (62, 46), (22, 46)]],
        SUN, (36, 124), [rect(70, 22, 8, 52, 4, TANGERINE, sw=0)])
    # pickup: Leaf, cab in front of an open bed
    S["scenery/car_pickup"] = car(
        160, 96, [(8, 78), (8, 46), (92, 46), (96, 20), (132, 20), (146, 48), (152, 78)],
        [],
        [[(102, 28), (126, 28), (136, 46), (102, 46)]],
        LEAF, (36, 124), [rect(14, 38, 72, 12, 6, MUD, sw=4)])
    # bus: Tomato, a row of windows
    windows = [[(x, 26), (x + 26, 26), (x + 26, 46), (x, 46)] for x in (18, 54, 90, 126)]
    windows.append([(162, 26), (176, 26), (186, 46), (162, 46)])
    S["scenery/car_bus"] = car(
        210, 100, [(8, 82), (8, 16), (172, 16), (196, 46), (202, 82)],
        [], windows, TOMATO, (42, 166), [rect(14, 54, 176, 8, 4, CLOUD, sw=0, opacity=0.8)])
    # a distant road for the traffic: asphalt with a pale kerb, no markings, so it may ride
    # along with a travelling camera
    S["scenery/far_road"] = doc(1800, 50, render([
        rect(-10, 8, 1820, 36, 0, CONCRETE, sw=0), rect(-10, 34, 1820, 10, 0, STEEL, sw=0),
        line(-10, 8, 1810, 8, sw=6), line(-10, 44, 1810, 44, sw=6)]))
    return S


def scenery_sprites():
    return {**cloud_sprites(), **traffic_sprites()}
