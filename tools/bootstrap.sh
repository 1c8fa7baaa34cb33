#!/usr/bin/env bash
# Sets up a Debian 12 machine and builds Vellicor.
#
#   bash tools/bootstrap.sh run    install what is missing, build in Release,
#                                  render the first factory preset to build/vellicor-demo.wav
#                                  (printing its length and peak) and print where the plug-ins are
#   bash tools/bootstrap.sh test   install what is missing, build everything in
#                                  Release (and the stress test under ThreadSanitizer,
#                                  the processor and state tests under AddressSanitizer)
#                                  and run the whole CTest suite
#
# Both are safe to repeat: packages already present are not touched, and an
# unchanged tree rebuilds nothing. VELLICOR_BUILD_DIR and VELLICOR_JOBS
# override the build folder (default build/) and the parallel job count.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VELLICOR_BUILD_DIR:-$ROOT/build}"
JOBS="${VELLICOR_JOBS:-$(nproc)}"

PACKAGES=(
    juce-modules-source cmake ninja-build g++ pkg-config ccache
    libgtest-dev libbenchmark-dev
    libasound2-dev libfreetype-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    # LV2 checkers (lv2info; lv2_validate with sord_validate) and the real host
    # of the "hosttest" tests, Ardour run headless: about 55 MB to fetch, 210 MB
    # installed, under a minute.
    lilv-utils lv2-dev sordi ardour
    xvfb xauth
    lame
    clang-22 libclang-rt-22-dev
)

say() { printf '==> %s\n' "$*"; }
die() { printf 'bootstrap: %s\n' "$*" >&2; exit 1; }

install_packages() {
    local missing=() pkg
    for pkg in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        say "all Debian packages present"
        return
    fi

    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="$(command -v sudo)" || die "not root and no sudo: install ${missing[*]} yourself"
    fi
    say "installing ${missing[*]}"
    $sudo apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

configure() {
    # A build folder made by another generator cannot be reused: start it afresh.
    if [ -f "$BUILD_DIR/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$BUILD_DIR/CMakeCache.txt"; then
        say "resetting $BUILD_DIR (configured with another generator)"
        rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
    fi
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLICOR_PLUGINS=ON "$@" >/dev/null
}

build() {
    say "building ${*:-everything} in $BUILD_DIR with $JOBS jobs"
    cmake --build "$BUILD_DIR" --parallel "$JOBS" "$@"
}

print_plugins() {
    local target format path
    for target in Vellicor VellicorFX; do
        printf '  %s\n' "$([ "$target" = VellicorFX ] && echo 'Vellicor FX (effect)' || echo 'Vellicor (instrument)')"
        for format in VST3 LV2 Standalone; do
            path="$(find "$BUILD_DIR/${target}_artefacts/Release/$format" -mindepth 1 -maxdepth 1 2>/dev/null | head -n 1)"
            [ -n "$path" ] && printf '    %-11s %s\n' "$format" "$path"
        done
    done
}

cmd_run() {
    install_packages
    configure
    build --target Vellicor_All VellicorFX_All vellicor-render
    say "rendering factory preset 0 (preset row 1) through the plug-in's own bounce"
    "$BUILD_DIR/vellicor-render" --preset 1 --out "$BUILD_DIR/vellicor-demo.wav"
    say "plug-ins:"
    print_plugins
}

cmd_test() {
    install_packages
    # The test build also makes the processor stress test under ThreadSanitizer (<build>/tsan)
    # and the processor and state tests under AddressSanitizer (<build>/asan).
    configure -DVELLICOR_TSAN=ON -DVELLICOR_TSAN_JOBS="$JOBS" -DVELLICOR_ASAN=ON -DVELLICOR_ASAN_JOBS="$JOBS"
    build
    say "running the test suite"
    ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error --parallel "$JOBS" --timeout 600
}

case "${1:-}" in
    run) cmd_run ;;
    test) cmd_test ;;
    *) die "usage: bash tools/bootstrap.sh run|test" ;;
esac
