#!/usr/bin/env bash
# Pictures of the document windows under Xvfb, for a person to look at: the
# type chooser, the header form (customer, payments, totals) and the main
# window with an invoice of several lines, calculated. Builds nothing: it
# runs build/tests/documents/documents_tests.
#
#   tests/documents/screenshot.sh [folder]     (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tests/test-screenshots.sh build/tests/documents/documents_tests '*Screenshots.*' "$@"
