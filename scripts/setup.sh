# Sourced by scripts/run and scripts/test: installs the Debian packages that are
# missing (only those, so a complete machine needs no network), then configures
# and builds incrementally into build/.
set -euo pipefail

SW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SW_BUILD="${SW_BUILD:-$SW_ROOT/build}"

sw_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev
             googletest libgtest-dev libbenchmark-dev mdbtools sqlite3 xz-utils xvfb xauth
             libqt6sql6-psql postgresql postgresql-contrib qt6-translations-l10n python3
             qt6-l10n-tools)

sw_install_missing() {
    local missing=()
    for p in "${sw_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
}

sw_build() {
    if [ ! -f "$SW_BUILD/build.ninja" ]; then
        cmake -S "$SW_ROOT" -B "$SW_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >&2
    fi
    cmake --build "$SW_BUILD" -j"$(nproc)" >&2
}
