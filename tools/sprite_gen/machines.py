#!/usr/bin/env python3
# The construction machines' own parts for the site (scene 5): rails and the rail layer's
# carriers and pulleys, the digger's backhoe, soil, the bars, and the cement mixer's drum, stand
# and slab. Writes assets/sprites/machines/*.svg; run tools/make_sprite_manifest afterwards.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import (CLOUD, CONCRETE, CREAM, INK, MUD, STEEL, SUN, TOMATO, TYRE, circle, ellipse,
                 line, rect, rpoly)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites")


def svg(w, h, els):
    body = "\n".join(e.svg() for e in els)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')


def shadow(x, y, w, h, r):
    return rect(x, y, w, h, r, fill=INK, sw=0, opacity=0.16)


def highlight(x, y, w, h, r):
    return rect(x, y, w, h, r, fill=CLOUD, sw=0, opacity=0.5)


def rail():
    w, h = 640, 64
    els = [rect(10 + 60 * i, 6, 30, 52, 6, fill=MUD, sw=4) for i in range(11)]
    els += [rect(4, 14, w - 8, 12, 6, fill=STEEL, sw=4), rect(4, 38, w - 8, 12, 6, fill=STEEL, sw=4)]
    return w, h, els


def rail_bundle():
    w, h = 220, 54
    els = [rect(6, 6 + 14 * i, w - 12, 14, 6, fill=STEEL if i % 2 == 0 else CONCRETE, sw=4)
           for i in range(3)]
    return w, h, els


def carrier():
    w, h = 190, 46
    els = [rect(5, 5, w - 10, h - 10, 10, fill=SUN), highlight(16, 10, w - 32, 6, 3)]
    els += [circle(26 + 46 * i, h / 2, 6, fill=CONCRETE, sw=4) for i in range(4)]
    return w, h, els


def pulley():
    # Drawn hanging from its top centre; the site scales it from there.
    w, h = 44, 110
    return w, h, [line(w / 2, 4, w / 2, 80, sw=6, stroke=TYRE),
                  rect(8, 70, w - 16, 30, 6, fill=TOMATO, sw=5)]


def backhoe_boom():
    w, h = 200, 48
    return w, h, [rect(5, 5, w - 10, h - 10, 14, fill=SUN), highlight(18, 10, w - 40, 6, 3),
                  circle(26, h / 2, 8, fill=CONCRETE, sw=4), circle(w - 26, h / 2, 8, fill=CONCRETE, sw=4)]


def backhoe_stick():
    w, h = 170, 90
    return w, h, [rect(5, 8, 120, 34, 12, fill=SUN),
                  rpoly([(110, 12), (164, 24), (150, 84), (112, 84), (100, 44)], 10, fill=STEEL),
                  shadow(112, 66, 36, 14, 6), circle(24, 25, 7, fill=CONCRETE, sw=4)]


def soil_heap():
    w, h = 340, 160
    return w, h, [rpoly([(8, 152), (80, 60), (150, 14), (220, 40), (290, 80), (332, 152)], 40, fill=MUD),
                  shadow(30, 118, 280, 28, 14), circle(120, 90, 10, fill=INK, sw=0, opacity=0.16),
                  circle(220, 104, 12, fill=INK, sw=0, opacity=0.16), highlight(130, 40, 60, 10, 5)]


def side_dirt():
    w, h = 200, 70
    return w, h, [rpoly([(6, 64), (50, 20), (110, 8), (160, 26), (194, 64)], 20, fill=MUD),
                  shadow(20, 46, 160, 14, 7)]


def flag():
    w, h = 80, 130
    return w, h, [line(20, 10, 20, 124, sw=8, stroke=INK),
                  rpoly([(24, 12), (74, 30), (24, 50)], 6, fill=TOMATO)]


def bar():
    w, h = 34, 240
    els = [rect(6, 6, w - 12, h - 12, 10, fill=TOMATO)]
    els += [line(10, 30 + 30 * i, w - 10, 40 + 30 * i, sw=4) for i in range(6)]
    return w, h, els


def mixer_drum(phase):
    w, h = 280, 160
    els = [ellipse(128, 80, 118, 70, fill=CREAM)]
    for i in range(4):
        x = 40 + 54 * i + (27 if phase else 0)
        els.append(rpoly([(x, 24), (x + 24, 20), (x + 4, 140), (x - 20, 136)], 6, fill=TOMATO, sw=4))
    els += [rpoly([(226, 52), (274, 62), (274, 98), (226, 108)], 10, fill=STEEL),
            highlight(70, 26, 90, 10, 5)]
    return w, h, els


def mixer_stand():
    w, h = 60, 190
    return w, h, [rect(12, 6, w - 24, h - 12, 10, fill=STEEL), shadow(16, 120, w - 32, 56, 6),
                  circle(w / 2, 24, 7, fill=CONCRETE, sw=4)]


def slab():
    w, h = 380, 80
    return w, h, [rect(6, 6, w - 12, h - 12, 14, fill=CONCRETE), shadow(12, 48, w - 24, 20, 8),
                  highlight(24, 12, w - 48, 8, 4)]


def pit_bars():
    w, h = 320, 140
    els = [line(20 + 40 * i, 14, 20 + 40 * i, 130, sw=10, stroke=TOMATO) for i in range(8)]
    els += [line(10, 40 + 40 * i, w - 10, 40 + 40 * i, sw=8, stroke=STEEL) for i in range(3)]
    return w, h, els


def mask_patch():
    w, h = 600, 220
    return w, h, [rect(0, 0, w, h, 40, fill=CLOUD, sw=0)]


SPRITES = {
    "rail": rail, "rail_bundle": rail_bundle, "carrier": carrier, "pulley": pulley,
    "backhoe_boom": backhoe_boom, "backhoe_stick": backhoe_stick, "soil_heap": soil_heap,
    "side_dirt": side_dirt, "flag": flag, "bar": bar,
    "mixer_drum_a": lambda: mixer_drum(False), "mixer_drum_b": lambda: mixer_drum(True),
    "mixer_stand": mixer_stand, "slab": slab, "pit_bars": pit_bars, "mask_patch": mask_patch,
}


def main():
    out = os.path.join(sys.argv[1] if len(sys.argv) > 1 else ROOT, "machines")
    os.makedirs(out, exist_ok=True)
    for name, make in SPRITES.items():
        w, h, els = make()
        with open(os.path.join(out, name + ".svg"), "w") as fh:
            fh.write(svg(w, h, els))


if __name__ == "__main__":
    main()
