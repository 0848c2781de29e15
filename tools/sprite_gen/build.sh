#!/usr/bin/env bash
# Regenerates every sprite SVG, the manifest and the preview sheets (needs python3, rsvg-convert
# from librsvg2-bin, and ImageMagick for the sheets).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rm -rf "$root"/assets/sprites/{trucks,ui,fx,train,characters,birdhouse,mining,machines,scenery,site}
python3 "$here/gen.py" "$root/assets/sprites"
python3 "$here/mining.py" "$root/assets/sprites"
python3 "$here/birdhouse.py" "$root/assets/sprites"
python3 "$here/machines.py" "$root/assets/sprites"
python3 "$here/site.py" "$root/assets/sprites"
python3 "$here/popups.py" "$root/assets/sprites"
python3 "$here/parents.py" "$root/assets/sprites"
python3 "$here/updict.py"
"$root/tools/make_sprite_manifest"
bash "$here/sheets.sh"
