import os
import json, re
L=json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'layout.json')))
out=["PARTS = {"]
for k,pm in L['parts'].items():
    out.append(f'    "{k}": [')
    for p,o in sorted(pm.items(), key=lambda kv: kv[1]['z']):
        out.append(f'        ("{p}", {o["x"]}, {o["y"]}),')
    out.append('    ],')
out += ["}", "", "# Wheels: assembly id -> (wheel sprite, radius in units, [(x, y) of each wheel centre]).", "WHEELS = {"]
for k,w in L['wheels'].items():
    pts=", ".join(f"({a['x']}, {a['y']})" for a in w['at'])
    out.append(f'    "{k}": ("{w["sprite"]}", {w["radius"]}, [{pts}]),')
out.append("}\n")
out += ["# Named points inside a sprite (or on a vehicle's body), relative to its centre (units, y up).",
        "ANCHORS = {"]
for k,pts in sorted(L['anchors'].items()):
    inner=", ".join(f'"{n}": ({a["x"]}, {a["y"]})' for n,a in pts.items())
    out.append(f'    "{k}": {{{inner}}},')
out.append("}\n\n")
p=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'make_sprite_manifest')
s=open(p).read()
a=s.index("PARTS = {"); b=s.index("FORBIDDEN = [")
s=s[:a]+"\n".join(out)+s[b:]
open(p,'w').write(s)
