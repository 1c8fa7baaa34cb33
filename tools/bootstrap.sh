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
#   bash tools/bootstrap.sh install
#                                  build what is needed, then copy both editions' VST3
#                                  bundles to ~/.vst3, LV2 bundles to ~/.lv2, and the
#                                  Standalones (as vellicor and vellicor-fx) and
#                                  vellicor-render to ~/.local/bin, replacing only
#                                  copies this command put there before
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
    # jalv, the LV2 reference host, for the check of the values LV2 hosts show (label "hosttest").
    jalv
    xvfb xauth
    lame
    # An independent reader of the MIDI clip files the plug-in writes (skipped when missing).
    midicsv
    # JACK for the Standalone apps (headers only: JUCE opens libjack at run time) and
    # the server the JACK device test starts with its dummy back end.
    libjack-jackd2-dev jackd2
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

# What install copies: "source (relative to the build folder)|destination folder|name there".
install_items() {
    local i="Vellicor_artefacts/Release" f="VellicorFX_artefacts/Release"
    printf '%s\n' \
        "$i/VST3/Vellicor.vst3|$HOME/.vst3|Vellicor.vst3" \
        "$f/VST3/Vellicor FX.vst3|$HOME/.vst3|Vellicor FX.vst3" \
        "$i/LV2/Vellicor.lv2|$HOME/.lv2|Vellicor.lv2" \
        "$f/LV2/VellicorFX.lv2|$HOME/.lv2|VellicorFX.lv2" \
        "$i/Standalone/Vellicor|$HOME/.local/bin|vellicor" \
        "$f/Standalone/Vellicor FX|$HOME/.local/bin|vellicor-fx" \
        "vellicor-render|$HOME/.local/bin|vellicor-render"
}

# Copies one file or bundle into place: next to the target first, then renamed over it, so
# a failed copy never leaves half a plug-in. Something of that name that this command did
# not put there (listed in the manifest) is left alone.
install_one() {
    local source="$1" folder="$2" name="$3" manifest="$4"
    local target="$folder/$name" staging
    [ -e "$source" ] || die "missing $source: the build did not make it"
    mkdir -p "$folder"
    if [ -e "$target" ] || [ -L "$target" ]; then
        if ! grep -Fxq -- "$target" "$manifest" 2>/dev/null || [ -L "$target" ]; then
            printf '  %-18s kept %s: it is not ours (remove it to install there)\n' "skipped" "$target" >&2
            return 1
        fi
    fi
    staging="$(mktemp -d "$folder/.vellicor-install.XXXXXX")"
    cp -a -- "$source" "$staging/$name"
    rm -rf -- "$target"
    mv -T -- "$staging/$name" "$target"
    rmdir -- "$staging"
    grep -Fxq -- "$target" "$manifest" 2>/dev/null || printf '%s\n' "$target" >> "$manifest"
    printf '  %-18s %s\n' "$name" "$target"
}

cmd_install() {
    # A folder built before is only brought up to date; a new one is set up from scratch.
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        install_packages
        configure
    fi
    build --target Vellicor_VST3 VellicorFX_VST3 Vellicor_LV2 VellicorFX_LV2 \
        Vellicor_Standalone VellicorFX_Standalone vellicor-render
    [ -n "${HOME:-}" ] && [ -d "$HOME" ] || die "HOME is not set to a folder"

    # The manifest lists every path install has written, so later installs replace those only.
    local manifest="${XDG_DATA_HOME:-$HOME/.local/share}/vellicor/installed.txt" failed=0 line
    mkdir -p "$(dirname "$manifest")"
    touch "$manifest"
    say "installing into $HOME"
    while IFS='|' read -r source folder name; do
        install_one "$BUILD_DIR/$source" "$folder" "$name" "$manifest" || failed=1
    done < <(install_items)
    case ":$PATH:" in
        *":$HOME/.local/bin:"*) ;;
        *) say "note: $HOME/.local/bin is not on your PATH" ;;
    esac
    [ "$failed" -eq 0 ] || die "some files were not installed (see above)"
}

case "${1:-}" in
    run) cmd_run ;;
    test) cmd_test ;;
    install) cmd_install ;;
    *) die "usage: bash tools/bootstrap.sh run|test|install" ;;
esac
