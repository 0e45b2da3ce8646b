#!/usr/bin/env bash
# Runs a test executable's picture tests under Xvfb and lists the pictures
# they saved, for a person to look at. Builds nothing. Used by the folders'
# screenshot scripts.
#
#   tests/test-screenshots.sh <test executable> <gtest filter> [folder]
#       (default folder: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
tests="$1"
filter="$2"
folder="$(realpath -m "${3:-build/screenshots}")"
[ -x "$tests" ] || { echo "Programma non trovato: $tests (compilarlo prima)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run non trovato (pacchetto xvfb)" >&2; exit 1; }
mkdir -p "$folder"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
chmod 700 "$work/run"
TARVELLO_SCREENSHOT_DIR="$folder" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" LC_ALL=C.UTF-8 \
  timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" "$tests" --gtest_filter="$filter"
ls "$folder"/*.png
