#!/usr/bin/env bash
# Pictures of the work-site window under Xvfb, for a person to look at: the
# site cards, a site's reports, the lines of a report, the work voucher and
# its preview. Builds nothing: it runs build/tests/worksites/worksites_tests.
#
#   tests/worksites/screenshot.sh [folder]     (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tests/test-screenshots.sh build/tests/worksites/worksites_tests '*Screenshots.*' "$@"
