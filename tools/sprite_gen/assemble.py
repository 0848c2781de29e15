import json, re, sys, os
ROOT = sys.argv[1]; OUTD = sys.argv[2]
L = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'layout.json')))
def inner(rel):
    s = open(os.path.join(ROOT, rel + '.svg')).read()
    w = float(re.search(r'width="([\d.]+)"', s).group(1)); h = float(re.search(r'height="([\d.]+)"', s).group(1))
    body = s[s.index('>', s.index('<svg')) + 1: s.rindex('</svg>')]
    return w, h, body
def place(rel, x, y, W, H):  # x,y world units relative to centre, y up
    w, h, b = inner(rel)
    px = W / 2 + x * 100 - w / 2; py = H / 2 - y * 100 - h / 2
    return f'<g transform="translate({px:.1f} {py:.1f})">{b}</g>'
os.makedirs(OUTD, exist_ok=True)
for key, pm in L['parts'].items():
    wh = L['wheels'][key]
    for mode in ('park', 'drive', 'parts', 'outline'):
        bk = key + '_body_park' if os.path.exists(os.path.join(ROOT, key + '_body_park.svg')) else key; bw, bh, _ = inner(bk)
        W, H = bw + 20, bh + 30
        g = ''
        if mode in ('park', 'drive'):
            g += place(key + '_body_' + mode if bk != key else key, 0, 0, W, H)
        else:
            for p, o in sorted(pm.items(), key=lambda kv: kv[1]['z']):
                g += place(p + ('_outline' if mode == 'outline' else ''), o['x'], o['y'], W, H)
        if mode != 'outline':
            for a in wh['at']:
                g += place(wh['sprite'], a['x'], a['y'], W, H)
        open(f'{OUTD}/{os.path.basename(key)}_{mode}.svg', 'w').write(
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{W:.0f}" height="{H:.0f}" viewBox="0 0 {W:.0f} {H:.0f}">{g}</svg>')
