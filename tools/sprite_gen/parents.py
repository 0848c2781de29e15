# Sprites of the grown-ups' corner and the break: the grown-ups button (a grown-up holding a
# child's hand), the parents' page with its tabs and choice buttons, and the night scene where
# the trucks sleep (sky, moon, closed eyes, a nightcap and the floating Z's).
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
from others import button_base
from popups import wide_button

NIGHT = "#1B2550"


def grownups_button(S=140):
    els, c, r = button_base(S, OCEAN)
    # The grown-up: a head and a long body; the child beside: smaller, holding the hand.
    els += [circle(c - 14, c - 26, 13, CLOUD, sw=4),
            rect(c - 28, c - 10, 28, 46, 12, CLOUD, sw=4),
            path(f"M{f(c)} {f(c + 4)} L{f(c + 14)} {f(c + 14)}", [(c, c), (c + 14, c + 14)], None,
                 sw=8, stroke=CLOUD),
            circle(c + 24, c + 2, 9, CLOUD, sw=4),
            rect(c + 14, c + 12, 20, 26, 9, CLOUD, sw=4)]
    return doc(S, S, render(els))


def page(W=1840, H=890):
    els = [rect(6, 14, W - 12, H - 20, 48, INK, sw=0),
           rect(6, 6, W - 12, H - 20, 48, CREAM),
           # The header stripe with the title, and the tab column's bed.
           rect(6, 6, W - 12, 120, 48, SKY),
           rect(40, 150, 420, H - 200, 36, CONCRETE, sw=4),
           sh(rect(24, H - 70, W - 48, 40, 20, sw=0)),
           hl(80, 26, W - 160, 22)]
    return doc(W, H, render(els))


def pill(color, W, H):
    els = [rect(6, 12, W - 12, H - 18, min(H / 2 - 8, 36), INK, sw=0),
           rect(6, 6, W - 12, H - 18, min(H / 2 - 8, 36), color),
           hl(30, 18, W - 60, 14)]
    return doc(W, H, render(els))


def night_sky(W=1800, H=1000):
    rnd = random.Random(27)
    els = [rect(0, 0, W, H, 0, NIGHT, sw=0),
           rect(0, H * 0.55, W, H * 0.45, 0, INK, sw=0),
           # Soft hills, then the ground where the trucks park.
           path(f"M0 {f(H * 0.62)} Q{f(W * 0.25)} {f(H * 0.5)} {f(W * 0.5)} {f(H * 0.62)} "
                f"Q{f(W * 0.75)} {f(H * 0.52)} {f(W)} {f(H * 0.6)} L{f(W)} {f(H)} L0 {f(H)} Z",
                [(0, H * 0.5), (W, H)], "#2B3F6E", sw=0),
           rect(0, H * 0.8, W, H * 0.2, 0, "#324A78", sw=0)]
    for _ in range(34):
        x, y = rnd.uniform(30, W - 30), rnd.uniform(30, H * 0.5)
        s = rnd.choice((8, 10, 13))
        els.append(rpoly(star_pts(x, y, s, s * 0.45), 2, LAMP if rnd.random() < 0.4 else CLOUD,
                         sw=0, deco=True))
    return doc(W, H, render(els))


def moon(S=200):
    c = S / 2
    els = [circle(c, c, 80, LAMP),
           circle(c + 40, c - 24, 62, NIGHT, sw=0),
           # A sleeping face on the crescent.
           path(f"M{f(c - 52)} {f(c + 8)} Q{f(c - 42)} {f(c + 18)} {f(c - 32)} {f(c + 8)}",
                [(c - 52, c), (c - 32, c + 18)], None, sw=5),
           circle(c - 34, c + 36, 7, BUBBLEGUM, sw=0, deco=True)]
    return doc(S, S, render(els))


def sleep_eyes(W=110, H=50):
    els = []
    for x in (28, 82):
        els.append(path(f"M{x - 16} 18 Q{x} 34 {x + 16} 18", [(x - 16, 18), (x + 16, 34)], None,
                        sw=7))
        els.append(ellipse(x, 40, 9, 5, BUBBLEGUM, sw=0, deco=True, opacity=0.8))
    return doc(W, H, render(els))


def nightcap(W=120, H=100):
    els = [path("M12 84 Q40 8 96 18 Q74 40 88 80 Z", [(12, 8), (96, 84)], GRAPE),
           path("M34 46 Q52 40 70 44", [(34, 40), (70, 46)], None, sw=8, stroke=CLOUD, deco=True),
           rect(6, 72, 92, 22, 11, CLOUD),
           circle(100, 20, 14, CLOUD)]
    return doc(W, H, render(els))


def zzz(W=120, H=120):
    def z(x, y, s):
        pts = [(x, y), (x + s, y), (x, y + s), (x + s, y + s)]
        d = "M" + " L".join(f"{f(px)} {f(py)}" for px, py in pts)
        return [path(d, pts, None, sw=s * 0.28 + 8, stroke=INK),
                path(d, pts, None, sw=s * 0.28, stroke=CLOUD)]
    return doc(W, H, render(z(12, 70, 36) + z(56, 38, 26) + z(88, 12, 18)))


def make_parents(root):
    write(root, "menu/btn_grownups.svg", grownups_button())
    write(root, "parents/page.svg", page())
    write(root, "parents/tab.svg", pill(SKY, 380, 120))
    write(root, "parents/tab_on.svg", pill(TANGERINE, 380, 120))
    write(root, "parents/choice.svg", pill(STEEL, 165, 130))
    write(root, "parents/choice_on.svg", pill(LEAF, 165, 130))
    write(root, "parents/btn_wide.svg", wide_button(LEAF, 600, 140))
    write(root, "parents/btn_danger.svg", wide_button(TOMATO, 860, 150))
    write(root, "break/night_sky.svg", night_sky())
    write(root, "break/moon.svg", moon())
    write(root, "break/sleep_eyes.svg", sleep_eyes())
    write(root, "break/nightcap.svg", nightcap())
    write(root, "break/zzz.svg", zzz())


if __name__ == "__main__":
    make_parents(sys.argv[1] if len(sys.argv) > 1 else "out")
