# SPDX-License-Identifier: MIT
# Shared by play.sh and test.sh: installs what the build needs on Debian 12 and
# builds into build/. Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KORVALINT_BUILD_DIR:-$ROOT/build}"

# Debian packages and what each is for: see the README's dependency table.
# The game's build (./play.sh, the package) needs only BUILD_PACKAGES; the
# tests and benchmarks (./test.sh) add TEST_PACKAGES.
BUILD_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev
  nlohmann-json3-dev hershey-fonts-data console-setup-linux libboost1.74-dev libqrencode-dev libstb-dev"
TEST_PACKAGES="libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick sox python3-pil
  libtiff-tools librsvg2-bin clang libclang-rt-14-dev zbar-tools wngerman ccache nginx openssl"
# The browser edition (./web.sh) and its tests in the three engines: Chromium,
# Firefox ESR and WebKit (its WebDriver brings the engine). A node that brings
# its own npm needs no Debian npm.
WEB_PACKAGES="cmake ninja-build emscripten hershey-fonts-data console-setup-linux nlohmann-json3-dev libstb-dev wngerman
  python3-pil"
WEB_TEST_PACKAGES="chromium firefox-esr webkit2gtk-driver $(command -v npm >/dev/null || echo npm)"
# Both inside the build directory: the browser edition, and the node modules
# of its test (never in the source tree).
WEB_BUILD="${KORVALINT_WEB_BUILD_DIR:-$BUILD/web}"
WEB_NODE="${KORVALINT_WEB_NODE_DIR:-$BUILD/web-node}"
# scripts/make-deb.sh: dpkg-buildpackage with debhelper and what debian/control's
# Build-Depends name beyond BUILD_PACKAGES (Pillow for the icon).
PACKAGE_PACKAGES="build-essential dpkg-dev debhelper dh-python libboost-dev python3-pil xz-utils"
# tests/shell/package_test.sh: the packages' checkers.
PACKAGE_TEST_PACKAGES="lintian appstream desktop-file-utils git"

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

# The browser test's node modules, pinned in tests/web/package-lock.json,
# installed into $WEB_NODE/node_modules (the scripts import them from there).
web_node_modules() {
  mkdir -p "$WEB_NODE"
  if ! cmp -s "$ROOT/tests/web/package-lock.json" "$WEB_NODE/package-lock.json" ||
     [ ! -d "$WEB_NODE/node_modules/playwright-core" ] || [ ! -d "$WEB_NODE/node_modules/puppeteer-core" ]; then
    cp "$ROOT/tests/web/package.json" "$ROOT/tests/web/package-lock.json" "$WEB_NODE/"
    (cd "$WEB_NODE" && npm ci --no-audit --no-fund --loglevel=error)
  fi
  export KORVALINT_NODE_MODULES="$WEB_NODE/node_modules"
}

# build_game [CMAKE_OPTION...] [--target NAME]: configures and builds, all
# targets unless one is named.
build_game() {
  local options=() target=()
  while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then target=(--target "$2"); shift 2; else options+=("$1"); shift; fi
  done
  # ccache, when it is there, keeps every compile for the next build of a tree.
  command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" "${target[@]}"
}
