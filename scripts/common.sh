# Shared by the scripts in this folder; sourced, not run.
set -euo pipefail

QUARNEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QUARNEL_ROOT

say() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# ensure_packages PKG...: installs the Debian packages that are not installed yet;
# apt-get update runs only when something is missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    say "installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Node.js may come from Debian (nodejs + npm) or from another source that bundles npm.
ensure_node() {
    if command -v node >/dev/null && command -v npm >/dev/null; then
        return 0
    fi
    ensure_packages nodejs npm
}

# Building: the toolchain, Qt with its web engine and its translation tools (lupdate, lrelease), the
# credential-store library, and Node.js with npm for the pinned web assets (ensure_node). Running: a
# Simplified Chinese font, the platform plugins, Qt's SQLite driver (the analysis library) and Qt's
# own translations (its standard dialogs in Chinese). Testing also reads exported PDFs back
# with poppler-utils (pdfinfo, pdftotext).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-declarative-dev qt6-webengine-dev
    qt6-webchannel-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qtkeychain-qt6-dev libsecret-1-0)
RUN_PACKAGES=(fonts-noto-cjk fonts-noto-color-emoji qt6-qpa-plugins libqt6sql6-sqlite qt6-translations-l10n)
TEST_PACKAGES=(gnome-keyring dbus-daemon clang libclang-rt-14-dev clang-format clang-tidy libbenchmark-dev git
    poppler-utils)
BENCH_PACKAGES=(libbenchmark-dev xvfb gnome-keyring dbus-daemon)
# Packaging: dpkg-shlibdeps and file for CPack's Debian generator; the package check validates the
# desktop entry and the AppStream metadata.
PACKAGE_PACKAGES=(dpkg-dev file desktop-file-utils appstream)
# Trying the app against the stand-ins: a private D-Bus session with a throw-away keyring.
DEMO_PACKAGES=(gnome-keyring dbus-daemon)

# ensure_build PKG...: what building needs, and the given extra packages.
ensure_build() {
    ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "$@"
    ensure_node
}

# configure_and_build DIR [CMAKE ARGS...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$QUARNEL_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}
