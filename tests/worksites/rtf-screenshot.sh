#!/usr/bin/env bash
# Pictures of the work-site printouts under Xvfb, as the rich-text editor
# reads them, for a person to look at: the detailed and merged reports and
# the article search. Builds nothing: it
# runs build/tests/worksites/worksites_tests.
#
#   tests/worksites/rtf-screenshot.sh [folder]     (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tests/test-screenshots.sh build/tests/worksites/worksites_tests 'RtfScreenshots.*' "$@"
