#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses the installed plugin as a
# host would: found by GST_PLUGIN_PATH in lib/<multiarch>/gstreamer-1.0,
# finding libTevraCamera by itself, streaming a simulated camera. Also checks
# that it links the public library and not the camera library's test control.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
plugin=$(find "$prefix/lib" -path '*/gstreamer-1.0/libgsttevracamera.so' | head -n 1)
[[ -n $plugin ]] || { echo "no libgsttevracamera.so under $prefix/lib"; exit 1; }
case $plugin in
  "$prefix"/lib/*-linux-gnu/gstreamer-1.0/*|"$prefix"/lib/gstreamer-1.0/*) ;;
  *) echo "plugin installed at $plugin"; exit 1 ;;
esac
needed=$(readelf -d "$plugin")
grep -q 'libTevraCamera.so' <<<"$needed" || { echo "the plugin does not link libTevraCamera:"; echo "$needed"; exit 1; }
if grep -q 'tevracamsdk' <<<"$needed"; then echo "the plugin links the camera library:"; echo "$needed"; exit 1; fi

export GST_PLUGIN_PATH=$(dirname "$plugin") GST_REGISTRY=$work/registry.bin
export TEVRA_PROVIDERS=sim TEVRA_SIM_CAMERAS="gige:INST-1:320x240:60:Mono8"
inspected=$(gst-inspect-1.0 tevracamsrc)
grep -q "Filename *$plugin" <<<"$inspected"
gst-launch-1.0 -q tevracamsrc serial=INST-1 num-buffers=5 ! fakesink
echo "installed plugin: $plugin, streams"
