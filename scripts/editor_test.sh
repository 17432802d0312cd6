#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser edition and tests its quiz editor in headless Chromium
# against the native tools of the build directory given (default: build/).
source "$(dirname "$0")/setup.sh"
install_packages $WEB_PACKAGES $WEB_TEST_PACKAGES
"$ROOT/web.sh" >/dev/null
exec "$ROOT/tests/shell/web_editor.sh" "${1:-$BUILD}"
