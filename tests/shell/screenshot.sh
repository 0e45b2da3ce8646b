#!/usr/bin/env bash
# Takes a picture of Tarvello's main window under Xvfb, so that a person can
# look at it. Builds nothing: it starts build/shell/Tarvello (or the program
# given in TARVELLO) on a fresh per-workstation folder, from a copy of the
# program in a fresh program folder, lets the start-up run, saves the main
# window and closes the program.
#
#   tests/shell/screenshot.sh [picture.png]     (default: build/tarvello-main.png)
set -euo pipefail
cd "$(dirname "$0")/../.."
program="${TARVELLO:-build/shell/Tarvello}"
picture="$(realpath -m "${1:-build/tarvello-main.png}")"
if [ ! -x "$program" ]; then
  echo "Programma non trovato: $program (compilarlo prima)" >&2
  exit 1
fi
command -v xvfb-run >/dev/null || { echo "xvfb-run non trovato (pacchetto xvfb)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prg" "$work/ws" "$work/cfg" "$work/tmp" "$work/run"
chmod 700 "$work/run"
cp "$program" "$work/prg/Tarvello"
mkdir -p "$(dirname "$picture")"
rm -f "$picture"

env -u TARVELLO_PRG TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run" \
  QT_QPA_PLATFORM=xcb TARVELLO_SCREENSHOT="$picture" \
  timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" "$work/prg/Tarvello" "$work/ws"

[ -s "$picture" ] || { echo "Nessuna schermata prodotta" >&2; exit 1; }
echo "$picture"
