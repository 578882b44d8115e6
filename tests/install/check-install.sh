#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds a host program against it
# twice, with find_package and with pkg-config, and runs both on a simulated
# camera; the same for a host of the host support (the README's reconnecting
# camera). Also checks that libTevraCamera.so and libtevrahostsupport.so export
# their interfaces alone.
set -euo pipefail
build_dir=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libTevraCamera.so' | head -n 1)")
test -f "$prefix/include/TevraCamera.h"
test -f "$libdir/libtevralog.so" && test -f "$libdir/libtevracamsdk.so" && test -f "$libdir/libtevrahostsupport.so"
test -f "$prefix/include/tevrahost/ReconnectingCamera.h" && test -f "$libdir/pkgconfig/tevrahostsupport.pc"
readelf -d "$libdir/libTevraCamera.so" | grep -q 'SONAME.*libTevraCamera.so.0'

# Only the interface class and the extensions' functions listed by name in
# exports.map (and nothing of the implementation) are exported.
test -f "$prefix/include/TevraCameraExtensions.h"
exported=$(nm -D --defined-only -C "$libdir/libTevraCamera.so" | awk '{ $1=""; $2=""; print }' | sed 's/^ *//')
extensions=$(grep -o '"tevra::[^"]*"' "$source_dir/TevraCamera/exports.map" | tr -d '"' || true)
unexpected=$(echo "$exported" | grep -v -E '^(TevraCamera::|typeinfo (name )?for TevraCamera$|vtable for TevraCamera$)' |
  grep -v -x -F -f <(echo "$extensions") || true)
if [[ -n $unexpected ]]; then
  echo "libTevraCamera.so exports more than the interface:"; echo "$unexpected"; exit 1
fi
while read -r extension; do
  [[ -z $extension ]] || echo "$exported" | grep -q -x -F "$extension" || { echo "not exported: $extension"; exit 1; }
done <<<"$extensions"

# The host support exports its own namespace alone (its classes' typeinfo too).
exported=$(nm -D --defined-only -C "$libdir/libtevrahostsupport.so" | awk '{ $1=""; $2=""; print }' | sed 's/^ *//')
unexpected=$(echo "$exported" | grep -v -E '^((typeinfo (name )?for |vtable for )?tevra::)' || true)
if [[ -n $unexpected ]]; then
  echo "libtevrahostsupport.so exports more than its interface:"; echo "$unexpected"; exit 1
fi

export TEVRA_PROVIDERS=sim TEVRA_SIM_CAMERAS="gige:HOST-1:320x240:0"

cmake -S "$source_dir/tests/install/host" -B "$work/host" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/host" >/dev/null
"$work/host/tevra-host" | grep -q "HOST-1 320x240 channels 1"

export PKG_CONFIG_PATH="$libdir/pkgconfig"
c++ -std=c++17 "$source_dir/tests/install/host/main.cpp" -o "$work/pkg-host" $(pkg-config --cflags --libs tevracamera) \
    -Wl,-rpath,"$libdir"
"$work/pkg-host" | grep -q "HOST-1 320x240 channels 1"
reconnect_line="HOST-1 320x240 reconnects 0, 0x80000014 (DEVICE_LOST, -2147483628)"
cmake -S "$source_dir/tests/install/reconnect-host" -B "$work/reconnect-host" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/reconnect-host" >/dev/null
"$work/reconnect-host/tevra-reconnect-host" | grep -qF "$reconnect_line"

c++ -std=c++17 "$source_dir/tests/install/reconnect-host/main.cpp" -o "$work/pkg-reconnect-host" \
    $(pkg-config --cflags --libs tevrahostsupport) -Wl,-rpath,"$libdir"
"$work/pkg-reconnect-host" | grep -qF "$reconnect_line"
echo "install, find_package and pkg-config hosts, of the interface and the host support: ok"
