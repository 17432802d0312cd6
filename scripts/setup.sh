# SPDX-License-Identifier: MIT
# Shared by play.sh and test.sh: installs what the build needs on Debian 12 and
# builds into build/. Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KORVALINT_BUILD_DIR:-$ROOT/build}"

# Debian packages and what each is for: see the README's dependency table.
BUILD_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev
  nlohmann-json3-dev hershey-fonts-data console-setup-linux libgtest-dev libbenchmark-dev
  libboost1.74-dev libqrencode-dev"
TEST_PACKAGES="xvfb xauth xdotool x11-utils imagemagick sox python3-pil libtiff-tools librsvg2-bin clang
  libclang-rt-14-dev zbar-tools"
# The browser edition (./web.sh) and its test in headless Chromium. A node
# that brings its own npm needs no Debian npm.
WEB_PACKAGES="cmake ninja-build emscripten hershey-fonts-data console-setup-linux nlohmann-json3-dev"
WEB_TEST_PACKAGES="chromium $(command -v npm >/dev/null || echo npm)"
WEB_BUILD="${KORVALINT_WEB_BUILD_DIR:-$ROOT/build-web}"
# scripts/make-deb.sh: dpkg-shlibdeps and the build flags, `file` for CPack, Pillow for the icon.
PACKAGE_PACKAGES="dpkg-dev file python3-pil"

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages: ${missing[*]}"
    echo "Install them with:  sudo apt-get install ${missing[*]}"
    exit 1
  fi
}

build_game() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$BUILD" -j "$(nproc)"
}
