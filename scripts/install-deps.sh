#!/usr/bin/env bash
# Installs the Debian packages the build, tests, demo and benchmarks need, when
# any is missing. Uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config make
  libopencv-dev libspdlog-dev libaravis-dev libxml2-dev libusb-1.0-0-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  nlohmann-json3-dev
  clang libclang-rt-dev clang-format llvm iproute2 util-linux iptables
  valgrind
  aravis-tools aravis-tools-cli
  pybind11-dev python3-dev python3-numpy python3-pytest
  xvfb xdotool imagemagick libx11-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstrtspserver-1.0-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-base-apps
  gstreamer1.0-x
  doxygen man-db dpkg-dev file
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
