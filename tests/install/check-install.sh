#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds a host program against it
# twice, with find_package and with pkg-config, and runs both on a simulated
# camera. Also checks that libTevraCamera.so exports the interface alone.
set -euo pipefail
build_dir=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libTevraCamera.so' | head -n 1)")
test -f "$prefix/include/TevraCamera.h"
test -f "$libdir/libtevralog.so" && test -f "$libdir/libtevracamsdk.so"
readelf -d "$libdir/libTevraCamera.so" | grep -q 'SONAME.*libTevraCamera.so.0'

# Only the interface class and the extensions' functions (each name the
# installed extension header declares), nothing of the implementation, are
# exported.
test -f "$prefix/include/TevraCameraExtensions.h"
extensions=$(grep -oE 'TEVRACAMERA_API [^(]*[ &*][A-Za-z0-9_]+\(' "$prefix/include/TevraCameraExtensions.h" |
  sed -E 's/.*[ &*]([A-Za-z0-9_]+)\($/\1/' | paste -sd'|')
exported=$(nm -D --defined-only -C "$libdir/libTevraCamera.so" | awk '{ $1=""; $2=""; print }' | sed 's/^ *//')
unexpected=$(echo "$exported" |
  grep -v -E "^(TevraCamera::|typeinfo (name )?for TevraCamera$|vtable for TevraCamera$|tevra::($extensions)(\\[abi:cxx11\\])?\\()" ||
  true)
if [[ -n $unexpected ]]; then
  echo "libTevraCamera.so exports more than the interface:"; echo "$unexpected"; exit 1
fi

export TEVRA_PROVIDERS=sim TEVRA_SIM_CAMERAS="gige:HOST-1:320x240:0"

cmake -S "$source_dir/tests/install/host" -B "$work/host" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/host" >/dev/null
"$work/host/tevra-host" | grep -q "HOST-1 320x240 channels 1"

export PKG_CONFIG_PATH="$libdir/pkgconfig"
c++ -std=c++17 "$source_dir/tests/install/host/main.cpp" -o "$work/pkg-host" $(pkg-config --cflags --libs tevracamera) \
    -Wl,-rpath,"$libdir"
"$work/pkg-host" | grep -q "HOST-1 320x240 channels 1"
echo "install, find_package and pkg-config hosts: ok"
