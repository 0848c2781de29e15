# Sprites of the pop-ups, the parents' gate and the truck colours: the panel, yes and no buttons,
# the stars and their button, the gate's hold button and keys, the lock, and the paint swatches
# with their selection ring.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
from others import button_base

# The swatches show the colour each paint gives a truck.
PAINTS = {"sunny": SUN, "cherry": "#F4766B", "sky": SKY, "leaf": LEAF, "berry": GRAPE}


def panel(W=1000, H=640):
    els = [rect(6, 12, W - 12, H - 18, 44, INK, sw=0),
           rect(6, 6, W - 12, H - 18, 44, CREAM),
           sh(rect(24, H - 64, W - 48, 36, 18, sw=0)),
           hl(60, 28, W - 120, 22)]
    return doc(W, H, render(els))


def wide_button(color, W=340, H=160):
    els = [rect(6, 14, W - 12, H - 20, 40, INK, sw=0),
           rect(6, 6, W - 12, H - 20, 40, color),
           hl(40, 22, W - 80, 18)]
    return doc(W, H, render(els))


def star(fill, S=160):
    c = S / 2
    return doc(S, S, render([rpoly(star_pts(c, c + 4, 70, 34), 10, fill),
                             hl(c - 22, c - 30, 30, 12)]))


def stars_button(S=170):
    els, c, r = button_base(S, SUN)
    els.append(rpoly(star_pts(c, c + 2, r * 0.62, r * 0.3), 6, CLOUD, sw=5))
    return doc(S, S, render(els))


def gate_hold(S=300):
    els, c, r = button_base(S, TANGERINE)
    # A hand pressing down, drawn as a palm and four fingers.
    els.append(rect(c - 46, c - 20, 92, 80, 30, CLOUD, sw=5))
    for i, dx in enumerate((-36, -12, 12, 36)):
        h = 70 if i in (1, 2) else 56
        els.append(rect(c + dx - 11, c - 20 - h + 20, 22, h, 11, CLOUD, sw=5))
    return doc(S, S, render(els))


def key(S=160):
    els = [rect(6, 12, S - 12, S - 18, 30, INK, sw=0),
           rect(6, 6, S - 12, S - 18, 30, SKY),
           hl(28, 20, S - 56, 14)]
    return doc(S, S, render(els))


def lock(W=80, H=95):
    els = [path(f"M20 46 L20 30 Q20 8 40 8 Q60 8 60 30 L60 46", [(14, 4), (66, 46)], None,
                sw=14, stroke=INK),
           path(f"M20 46 L20 30 Q20 8 40 8 Q60 8 60 30 L60 46", [(14, 4), (66, 46)], None,
                sw=6, stroke=STEEL),
           rect(8, 40, 64, 48, 12, SUN),
           circle(40, 60, 7, INK, sw=0),
           rect(37, 62, 6, 14, 3, INK, sw=0)]
    return doc(W, H, render(els))


def swatch(color, S=150):
    c = S / 2
    els = [circle(c, c + 5, 62, INK, sw=0),
           circle(c, c, 62, color),
           # A drip of paint over the rim, and a glint.
           rpoly([(c - 18, c + 40), (c + 18, c + 40), (c + 10, c + 66), (c - 10, c + 66)], 8,
                 color, sw=5),
           hl(c - 34, c - 42, 40, 16)]
    return doc(S, S, render(els))


def ring(S=184):
    c = S / 2
    return doc(S, S, render([circle(c, c, c - 10, None, sw=16, stroke=INK),
                             circle(c, c, c - 10, None, sw=8, stroke=CLOUD)]))


def make_popups(root):
    write(root, "popups/panel.svg", panel())
    write(root, "popups/btn_yes.svg", wide_button(LEAF))
    write(root, "popups/btn_no.svg", wide_button(STEEL))
    write(root, "popups/star_gold.svg", star(SUN))
    write(root, "popups/star_grey.svg", star(CONCRETE))
    write(root, "popups/btn_stars.svg", stars_button())
    write(root, "popups/gate_hold.svg", gate_hold())
    write(root, "popups/key.svg", key())
    write(root, "popups/lock.svg", lock())
    for name, color in PAINTS.items():
        write(root, f"skins/paint_{name}.svg", swatch(color))
    write(root, "skins/ring.svg", ring())


if __name__ == "__main__":
    make_popups(sys.argv[1] if len(sys.argv) > 1 else "out")
