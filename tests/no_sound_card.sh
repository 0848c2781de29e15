#!/usr/bin/env bash
# The window on a machine without a sound card: one line says so, and ALSA's own lines stay off
# the terminal unless --verbose asks for them. The missing card is a card number no machine has.
# Usage: tests/no_sound_card.sh HONKHAUL_EXE XVFB_TEST
set -euo pipefail
exe=$1 xvfb=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() {
  SDL_AUDIODRIVER=alsa AUDIODEV=hw:97 "$xvfb" "$exe" --data-dir "$dir/data" --seconds 2 "$@" \
    >"$dir/out" 2>&1 || { cat "$dir/out"; echo "the game failed"; exit 1; }
  grep -i -E 'alsa|audio|sound' "$dir/out" || true
}
quiet=$(run)
loud=$(run --verbose)
echo "without --verbose:"; echo "$quiet"
echo "with --verbose:"; echo "$loud"
[[ "$quiet" == "[info] no audio device: playing silent" ]] ||
  { echo "FAIL: expected exactly one line about sound"; exit 1; }
# Where ALSA is present, --verbose shows its lines: the quiet run above really hid something.
if ! grep -q '^ALSA lib' <<<"$loud"; then
  echo "ALSA printed nothing even with --verbose: this machine's ALSA can't show the difference"
fi
