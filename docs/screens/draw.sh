#!/usr/bin/env bash
# Draws every picture of docs/screens/ again, from a headless run of the flow script
# assets/flows/screens.flow, with the promotion document next to this script served on
# loopback (its picture is docs/ui-preview.png), so the promotional start screen, the
# banner and the interstitials show. Needs a build of the game (scripts/play.sh).
#   docs/screens/draw.sh            draws into docs/screens/
#   docs/screens/draw.sh DIR        draws into DIR/docs/screens/ (to compare two runs)
# PORT (default 8765) is the loopback port the document is served on.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
out=$(cd "${1:-$repo}" && pwd)
port=${PORT:-8765}
game=${LAPLINE:-$repo/build/lapline}

served=$(mktemp -d)
data=$(mktemp -d)
cleanup() {
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
  rm -rf "$served" "$data"
}
trap cleanup EXIT
sed "s/PORT/$port/" "$repo/docs/screens/promotion.json" > "$served/doc.json"
cp "$repo/docs/ui-preview.png" "$served/"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$served" >/dev/null 2>&1 &
server=$!
# The document must be there before the game asks for it.
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/doc.json')" 2>/dev/null && break
  sleep 0.1
done

mkdir -p "$out/docs/screens"
cd "$out"
xvfb-run -a -s '-screen 0 1280x720x24' "$game" --headless --flow "$repo/assets/flows/screens.flow" \
  --promo-url "http://127.0.0.1:$port/doc.json" --data-dir "$data" --log-level warning
