#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are absent.
#   install-deps.sh            the Linux build
#   install-deps.sh python     the Linux build and the Python module with its tests
#   install-deps.sh windows    the Windows build: cross compilers, Wine
#   install-deps.sh viewer     the Linux build and LibreOffice Draw, to look at
#                              exported DXF drawings (libreoffice --headless
#                              --convert-to png FILE.dxf)
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev
  nlohmann-json3-dev
  libdxflib-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  alsa-utils fonts-dejavu-core
  time
  xvfb xauth
)

# The Windows build: MinGW-w64 for 64 and 32 bits, Wine to run the tests
# (GoogleTest from the sources of the googletest package above).
windows_packages=(
  cmake googletest nlohmann-json3-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 fonts-wine
  xvfb xauth
)

case "${1:-}" in
  "") ;;
  python) packages+=(pybind11-dev python3-dev python3-numpy python3-pytest) ;;
  windows) packages=("${windows_packages[@]}") ;;
  viewer) packages+=(libreoffice-draw) ;;
  *) echo "usage: $0 [python | windows | viewer]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
