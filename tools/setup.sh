#!/usr/bin/env bash
# Prepares a Debian 12 machine for the suite: installs the Debian packages the build, the tests,
# the benchmarks, the fuzz targets and the format check need, then configures the Release and
# Sanitize builds.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build g++ git python3 ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  zlib1g-dev libssl-dev libpng-dev libjpeg-dev libeigen3-dev
  libopenblas-dev liblapacke-dev libgsl-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2 libcairo2-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Both builds treat warnings as errors, as CI does; ccache is used when installed.
for type in Release Sanitize; do
  dir="build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DZEB_WERROR=ON >/dev/null
done
echo "setup done: build/release and build/sanitize are configured"
