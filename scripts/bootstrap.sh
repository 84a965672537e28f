#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need. Quiet and about a
# second when everything is present; otherwise one apt-get update and one install.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache
    libsdl2-dev libepoxy-dev libgl-dev libegl-dev libglu1-mesa-dev
    libgl1-mesa-dri libegl-mesa0 libegl1 libgl1 libglx-mesa0 mesa-utils
    xvfb xauth xdotool
    libfreetype-dev libharfbuzz-dev librsvg2-dev libcairo2-dev libpng-dev libzip-dev zip unzip
    nlohmann-json3-dev libcli11-dev libspdlog-dev libfmt-dev
    libgd-dev
    libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
while IFS= read -r line; do
    missing+=("$line")
done < <(
    for p in "${PACKAGES[@]}"; do
        status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
        [ "$status" = "installed" ] || echo "$p"
    done
)

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "bootstrap: installing ${missing[*]}" >&2
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO=(sudo)
    else
        echo "bootstrap: missing packages and no root or sudo to install them: ${missing[*]}" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
