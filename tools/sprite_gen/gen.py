import os
import sys, json
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
from vehicles import *
from others import *
from scenery import *
ROOT = sys.argv[1] if len(sys.argv) > 1 else 'out'
parts = {}; wheels = {}; anchors = {}
for v, wn in make_trucks():
    v.emit(ROOT, wn, parts, wheels, manifest_anchors=anchors)
e, w = make_train()
e.emit(ROOT, None, parts, wheels, single=True)
w.emit(ROOT, None, parts, wheels, single="noparts")
for k in ('train/train_engine', 'train/train_wagon'):
    wheels[k]['sprite'] = 'train/train_wheel'; wheels[k]['radius'] = 0.43
write(ROOT, 'train/train_wheel.svg', train_wheel())
write(ROOT, 'characters/driver.svg', driver())
write(ROOT, 'characters/driver_jump.svg', driver(True))
write(ROOT, 'ui/curtain_piece.svg', curtain())
write(ROOT, 'ui/curtain_piece_alt.svg', curtain(True))
for k, s in {**ui_sprites(), **fx_sprites(), **scenery_sprites()}.items():
    write(ROOT, k + '.svg', s)
anchors.update(SPRITE_ANCHORS)
json.dump({"parts": parts, "wheels": wheels, "anchors": anchors}, open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'layout.json'), 'w'), indent=1)
