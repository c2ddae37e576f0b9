# Sourced by scripts/run and scripts/test: installs the Debian packages that are
# missing (only those, so a complete machine needs no network), then configures
# and builds incrementally into build/.
set -euo pipefail

SW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SW_BUILD="${SW_BUILD:-$SW_ROOT/build}"

# What building and running the programs needs; the tests, benchmarks and the
# PostgreSQL server come on top.
sw_run_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev
                 libqt6sql6-psql qt6-translations-l10n qt6-l10n-tools python3)
sw_packages=("${sw_run_packages[@]}" googletest libgtest-dev libbenchmark-dev mdbtools sqlite3 xz-utils
             xvfb xauth postgresql postgresql-contrib)

# sw_install_missing [run]: the packages of everything, or with "run" only those
# the programs need.
sw_install_missing() {
    local missing=()
    local wanted=("${sw_packages[@]}")
    [ "${1:-}" = "run" ] && wanted=("${sw_run_packages[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
}

# sw_build [TARGET...]: configures once, then builds the targets (all without).
# A build folder configured without the tests (by ./scripts/run on a machine
# without GoogleTest) gets them switched on for a full build.
sw_build() {
    local tests=ON
    if [ $# -gt 0 ] && ! dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed"; then
        tests=OFF
    fi
    if [ ! -f "$SW_BUILD/build.ninja" ]; then
        cmake -S "$SW_ROOT" -B "$SW_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSW_BUILD_TESTS=$tests >&2
    elif [ $# -eq 0 ] && grep -q "^SW_BUILD_TESTS:BOOL=OFF" "$SW_BUILD/CMakeCache.txt"; then
        cmake -S "$SW_ROOT" -B "$SW_BUILD" -DSW_BUILD_TESTS=ON >&2
    fi
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$SW_BUILD" -j"$(nproc)" "${targets[@]}" >&2
}
