set -e
R=$(cd "$(dirname "$0")/../.." && pwd); S=$R/assets/sprites; D=$R/docs/sprites; T=$(mktemp -d); rm -rf $T; mkdir -p $T/r $T/a $D
BG='#EEF2F7'
# 1. every sprite -> png (ids flattened with __)
cd $S && find . -name '*.svg' | sed 's|^\./||' | while read f; do id=${f%.svg}; rsvg-convert "$f" -o "$T/r/${id//\//__}.png"; done
# 2. assembled vehicles from the manifest layout
python3 - <<'PY'
import json, re, os
S='$R/assets/sprites'; T='$T/a'
M=json.load(open(S+'/manifest.json'))
def inner(sid):
    s=open(f'{S}/{sid}.svg').read(); w=float(re.search(r'width="([\d.]+)"',s).group(1)); h=float(re.search(r'height="([\d.]+)"',s).group(1))
    return w,h,s[s.index('>',s.index('<svg'))+1:s.rindex('</svg>')]
def place(sid,x,y,W,H):
    w,h,b=inner(sid); return f'<g transform="translate({W/2+x*100-w/2:.1f} {H/2-y*100-h/2:.1f})">{b}</g>'
for key,wh in M['wheels'].items():
    body = key+'_body_park' if key+'_body_park' in M['sprites'] else key
    bw,bh,_=inner(body); W,H=bw+20,bh+30
    modes=[('drive',key+'_body_drive'),('park',body)] if body!=key else [('assembled',key)]
    if key in M['parts']: modes += [('from_parts',None),('outlines',None)]
    for mode,b in modes:
        g=''
        if b: g+=place(b,0,0,W,H)
        else:
            for p,o in sorted(M['parts'][key].items(), key=lambda kv: kv[1]['z']):
                g+=place(o['outline'] if mode=='outlines' else p,o['x'],o['y'],W,H)
        if mode!='outlines':
            for a in wh['at']: g+=place(wh['sprite'],a['x'],a['y'],W,H)
        n=os.path.basename(key)
        open(f'{T}/{n}__{mode}.svg','w').write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W:.0f}" height="{H:.0f}" viewBox="0 0 {W:.0f} {H:.0f}">{g}</svg>')
PY
cd $T/a && for f in *.svg; do rsvg-convert $f -o ${f%.svg}.png; done
lab() { for f in "$@"; do b=$(basename $f .png); echo "-label ${b//__//} $f"; done; }
# white/tintable sprites get a grey tile so they show
for f in fx__particle_dot fx__particle_star fx__white_circle ui__white fx__spark fx__smoke fx__bubble; do
  /usr/bin/convert -size 140x140 xc:'#9AA6B8' $T/r/$f.png -gravity center -composite $T/r/$f.png; done
cd $T
# trucks.png: assembled looks, one row per vehicle
A=""; for t in truck1 truck2 truck3 truck4 truck5 truck6; do A="$A a/${t}__drive.png a/${t}__park.png a/${t}__from_parts.png a/${t}__outlines.png"; done
montage $(lab $A) -geometry '540x300>+14+10' -tile 4x -background "$BG" -pointsize 20 trucks.png
/usr/bin/convert trucks.png -resize 60% $D/trucks.png
# trucks_parts.png: every loose truck sprite
montage $(lab r/trucks__*.png) -geometry '300x200>+10+6' -tile 10x -background "$BG" -pointsize 15 $D/trucks_parts.png
# ui.png: icons on a fixed grid, big pieces below
montage $(lab $(ls r/ui__*.png | grep -v -e curtain -e pause_panel -e slider_track)) -geometry '240x240>+12+8' -tile 7x -background "$BG" -pointsize 18 u1.png
montage $(lab r/ui__slider_track.png r/ui__pause_panel.png) -geometry '+20+8' -tile 2x -background "$BG" -pointsize 18 u2.png
/usr/bin/convert u1.png u2.png -background "$BG" -gravity west -append -resize 75% $D/ui.png
# misc.png: train, characters, fx, curtain pieces
montage $(lab a/train_engine__assembled.png a/train_engine__from_parts.png a/train_engine__outlines.png a/train_wagon__assembled.png) -geometry '500x320>+12+8' -tile 4x -background "$BG" -pointsize 18 m1.png
montage $(lab r/train__*.png r/characters__*.png r/fx__*.png r/scenery__*.png) -geometry '250x250>+12+8' -tile 8x -background "$BG" -pointsize 18 m2.png
montage $(lab r/ui__curtain*.png) -geometry '+12+8' -tile 2x -background "$BG" -pointsize 18 -resize 50% m3.png
/usr/bin/convert m1.png m2.png -background "$BG" -gravity west -append m12.png
/usr/bin/convert m12.png m3.png -background "$BG" -gravity north +append -resize 70% $D/misc.png
ls -la $D
