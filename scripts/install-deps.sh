#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are absent.
# With the argument "python", also those of the Python module and its tests.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev
  nlohmann-json3-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  alsa-utils fonts-dejavu-core
  xvfb xauth
)
if [ "${1:-}" = python ]; then
  packages+=(pybind11-dev python3-dev python3-numpy python3-pytest)
fi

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
