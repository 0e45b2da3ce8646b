#!/usr/bin/env bash
# Pictures of the catalogue under Xvfb, for a person to look at: the tree
# with an open supplier list, the warehouse article card, the customer list
# and card. Builds nothing: it runs build/tests/catalog/catalog_tests.
#
#   tests/catalog/screenshot.sh [folder]     (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tests/test-screenshots.sh build/tests/catalog/catalog_tests 'CatalogScreenshots.*' "$@"
