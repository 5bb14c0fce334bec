#!/usr/bin/env bash
# The Debian packages the build, the program and the tests need, and the build folder's set-up;
# sourced by run.sh and test.sh.
PACKAGES=(
    build-essential cmake pkg-config ninja-build ccache lld
    qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev libqt5svg5-dev
    # qmlcachegen, Qt's QML compiler, which compiles the program's QML into it.
    qtdeclarative5-dev-tools
    qml-module-qtquick2 qml-module-qtquick-controls qml-module-qtquick-controls2
    qml-module-qtquick-dialogs qml-module-qtquick-layouts qml-module-qtquick-window2
    qml-module-qtquick-xmllistmodel qml-module-qtgraphicaleffects qml-module-qtqml-models2
    qml-module-qtqml
    qttools5-dev-tools qttools5-dev
    libhidapi-dev
    xvfb xauth imagemagick python3-xlib
    # The end-to-end test reads the program's notices off its screenshots.
    tesseract-ocr tesseract-ocr-eng
    fonts-dejavu-core
    libbenchmark-dev zlib1g-dev
    python3
    # Test tools: objcopy writes Intel HEX files, xmllint checks written XML, openssl makes the
    # loopback https server's certificate.
    binutils libxml2-utils openssl
)

# Installs only what dpkg does not already report as installed.
install_missing_packages()
{
    local missing=()
    local pkg
    for pkg in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures a build folder with Ninja; a folder made earlier with another generator is begun anew.
configure_build()
{
    local build="$1"
    shift
    if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
        rm -rf "$build"
    fi
    cmake -S "$root" -B "$build" -G Ninja "$@"
}
