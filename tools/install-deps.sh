#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by run.sh and test.sh; runs apt-get as root or through sudo.
set -euo pipefail

QC_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # Qt Charts' CMake package needs Qt's OpenGL one, which its Debian package does not pull in.
    qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
    googletest libgtest-dev libbenchmark-dev libpcg-cpp-dev libcsv-dev libcli11-dev
    clang libclang-rt-14-dev clang-format
    strace xvfb xauth fonts-dejavu-core
    poppler-utils cups-daemon cups-client cups-filters libcups2-dev
    dpkg-dev desktop-file-utils appstream shared-mime-info man-db lintian
)

qc_install_deps() {
    local missing=()
    for pkg in "${QC_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}
