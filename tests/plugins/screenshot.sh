#!/usr/bin/env bash
# Pictures of the sample plug-in under Xvfb, for a person to look at:
# its items at the end of the Servizi menu, the payment list
# it opens and the lines it adds to a document. Builds nothing: it
# runs build/tests/plugins/plugins_tests.
#
#   tests/plugins/screenshot.sh [folder]     (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tests/test-screenshots.sh build/tests/plugins/plugins_tests 'PluginScreenshots.*' "$@"
