# Tiny SVG drawing kit for the Honk & Haul sprites (generator lives outside the repo).
import math, os

INK = "#26335C"; CLOUD = "#FFFFFF"; CREAM = "#FFF4DC"; SUN = "#FFC933"
TANGERINE = "#FF9433"; TOMATO = "#EF4E43"; BUBBLEGUM = "#FF8FB0"; LEAF = "#5DC952"
SKY = "#4DB5F5"; OCEAN = "#2F6BD8"; GRAPE = "#9A6BE0"; MUD = "#A86B3C"
STEEL = "#8C98AC"; CONCRETE = "#D6DDE8"; TYRE = "#3B4150"; GLASS = "#BDEBFF"
PEACH = "#FFD1A4"; LAMP = "#FFF09A"
SIL_FILL = "#FFFFFF"; SIL_EDGE = "#4A5A7E"
# The ghost edge is drawn this much wider than the part's own stroke, so it reads at low alpha.
SIL_WIDEN = 18
OUT = 6  # standard outline

# Named points of generated sprites (manifest "anchors"), filled as the sprites are drawn.
SPRITE_ANCHORS = {}


def anchor_units(x, y, W, H):
    """A point of a W x H canvas as world units from its centre, y up."""
    return {"x": round((x - W / 2) / 100, 3), "y": round(-(y - H / 2) / 100, 3)}


def f(v):
    v = round(v, 1)
    return str(int(v)) if v == int(v) else str(v)


class El:
    """One shape. geom is a dict of geometry attrs; bb is its (x0,y0,x1,y1)."""

    def __init__(self, tag, geom, bb, fill=None, sw=OUT, stroke=INK, role=None,
                 deco=False, opacity=None, extra="", rot=None):
        self.tag, self.geom, self.bb = tag, geom, bb
        self.fill, self.sw, self.stroke, self.role = fill, sw, stroke, role
        self.deco, self.opacity, self.extra, self.rot = deco, opacity, extra, rot
        if rot:
            a, cx, cy = rot
            c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
            x0, y0, x1, y1 = bb
            pts = [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)
                   for x, y in ((x0, y0), (x1, y0), (x0, y1), (x1, y1))]
            self.bb = (min(p[0] for p in pts), min(p[1] for p in pts),
                       max(p[0] for p in pts), max(p[1] for p in pts))

    def svg(self, fill=None, stroke=None, sw=None, opacity="keep", extra=None):
        fill = self.fill if fill is None else fill
        stroke = self.stroke if stroke is None else stroke
        sw = self.sw if sw is None else sw
        op = self.opacity if opacity == "keep" else opacity
        extra = self.extra if extra is None else extra
        a = " ".join(f'{k}="{f(v) if isinstance(v, (int, float)) else v}"' for k, v in self.geom.items())
        s = f"<{self.tag} {a}"
        s += f' fill="{fill}"' if fill else ' fill="none"'
        if sw:
            s += f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" stroke-linecap="round"'
        if op is not None and op < 1:
            s += f' opacity="{op}"'
        if self.rot:
            s += f' transform="rotate({f(self.rot[0])} {f(self.rot[1])} {f(self.rot[2])})"'
        if extra:
            s += " " + extra
        return s + "/>"


def rect(x, y, w, h, r=0, fill=None, **k):
    g = {"x": x, "y": y, "width": w, "height": h}
    if r:
        g["rx"] = r
        g["ry"] = r
    return El("rect", g, (x, y, x + w, y + h), fill, **k)


def circle(cx, cy, r, fill=None, **k):
    return El("circle", {"cx": cx, "cy": cy, "r": r}, (cx - r, cy - r, cx + r, cy + r), fill, **k)


def ellipse(cx, cy, rx, ry, fill=None, **k):
    return El("ellipse", {"cx": cx, "cy": cy, "rx": rx, "ry": ry}, (cx - rx, cy - ry, cx + rx, cy + ry), fill, **k)


def line(x1, y1, x2, y2, sw=OUT, stroke=INK, **k):
    return El("line", {"x1": x1, "y1": y1, "x2": x2, "y2": y2},
              (min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)), None, sw=sw, stroke=stroke, **k)


def path(d, pts, fill=None, **k):
    xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
    return El("path", {"d": d}, (min(xs), min(ys), max(xs), max(ys)), fill, **k)


def polyline(pts, sw=OUT, stroke=INK, closed=False, fill=None, **k):
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts) + (" Z" if closed else "")
    return path(d, pts, fill, sw=sw, stroke=stroke, **k)


def rpoly(pts, r=12, fill=None, **k):
    """Polygon with rounded corners. A point may carry its own radius as a third value."""
    n = len(pts)
    segs = []
    P = [(p[0], p[1]) for p in pts]
    R = [p[2] if len(p) > 2 else r for p in pts]
    for i in range(n):
        p0, p1, p2 = P[i - 1], P[i], P[(i + 1) % n]
        def toward(a, b, rr):
            dx, dy = b[0] - a[0], b[1] - a[1]
            L = math.hypot(dx, dy) or 1
            t = min(rr, L / 2) / L
            return (a[0] + dx * t, a[1] + dy * t)
        a = toward(p1, p0, R[i]); b = toward(p1, p2, R[i])
        segs.append((a, p1, b))
    d = f"M{f(segs[0][0][0])} {f(segs[0][0][1])}"
    for i, (a, c, b) in enumerate(segs):
        if i:
            d += f" L{f(a[0])} {f(a[1])}"
        d += f" Q{f(c[0])} {f(c[1])} {f(b[0])} {f(b[1])}"
    d += " Z"
    return path(d, P, fill, **k)


def arcpts(cx, cy, r, a0, a1, n=16):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def star_pts(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        rr = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def hl(x, y, w, h, r=None):
    """Flat highlight tone."""
    return rect(x, y, w, h, r if r is not None else min(w, h) / 2, CLOUD, sw=0, deco=True, opacity=0.4)


def sh(el):
    el.deco = True; el.sw = 0; el.fill = INK; el.opacity = 0.16
    return el


def doc(w, h, body, defs=""):
    w, h = int(w), int(h)
    out = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
    if defs:
        out += f"<defs>{defs}</defs>\n"
    out += body + "\n</svg>\n"
    return out


def write(root, rel, text):
    p = os.path.join(root, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w") as fh:
        fh.write(text)
    assert len(text) < 20000, (rel, len(text))


def render(els, mode="normal", roles=None):
    roles = roles or {}
    out = []
    if mode == "normal":
        for e in els:
            if e.role in roles:
                r = roles[e.role]
                out.append(r(e) if callable(r) else e.svg(fill=r))
            else:
                out.append(e.svg())
        return "\n".join(out)
    # silhouette: fat grey underlay, then white on top -> one merged ghost shape
    solid = [e for e in els if not e.deco]
    for e in solid:
        out.append(e.svg(fill=SIL_EDGE if e.fill else None, stroke=SIL_EDGE, sw=(e.sw or 0) + SIL_WIDEN, opacity=None))
    for e in solid:
        if e.fill:
            out.append(e.svg(fill=SIL_FILL, sw=0, opacity=None))
        else:
            out.append(e.svg(stroke=SIL_FILL, opacity=None))
    return "\n".join(out)


def bbox(els, pad=0):
    x0 = min(e.bb[0] for e in els); y0 = min(e.bb[1] for e in els)
    x1 = max(e.bb[2] for e in els); y1 = max(e.bb[3] for e in els)
    return x0 - pad, y0 - pad, x1 + pad, y1 + pad
