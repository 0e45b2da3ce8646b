#!/usr/bin/env bash
# Pictures of the work-site printouts under Xvfb, as the rich-text editor
# reads them, for a person to look at: the detailed and merged reports and
# the article search. Builds nothing: it
# runs build/tests/worksites/worksites_tests.
#
#   tests/worksites/rtf-screenshot.sh [folder]     (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
tests=build/tests/worksites/worksites_tests
folder="$(realpath -m "${1:-build/screenshots}")"
[ -x "$tests" ] || { echo "Programma non trovato: $tests (compilarlo prima)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run non trovato (pacchetto xvfb)" >&2; exit 1; }
mkdir -p "$folder"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
chmod 700 "$work/run"
TARVELLO_SCREENSHOT_DIR="$folder" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" LC_ALL=C.UTF-8 \
  timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" "$tests" --gtest_filter="RtfScreenshots.*"
ls "$folder"/*.png
