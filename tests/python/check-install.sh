#!/usr/bin/env bash
# The installed module, as a user meets it: install the build into a fresh
# prefix, then import tevracamera from there alone (no build tree on any path)
# and grab a frame from a simulated camera.
# usage: check-install.sh BUILD-DIR PYTHON MODULE-DIR-UNDER-PREFIX
set -euo pipefail
build=${1:?build dir}
python=${2:?interpreter}
moduleDir=${3:?module dir under the prefix}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
env -i PATH=/usr/bin:/bin PYTHONPATH="$prefix/$moduleDir" TEVRA_PROVIDERS=sim \
    TEVRA_SIM_CAMERAS="gige:INSTALLED-1:32x8:0" TEVRA_LOG_LEVEL=off "$python" - "$prefix" <<'PY'
import os, sys
import numpy as np
import tevracamera
prefix = sys.argv[1]
assert tevracamera.__file__.startswith(prefix), tevracamera.__file__
assert os.path.exists(os.path.join(os.path.dirname(tevracamera.__file__), "tevracamera.pyi"))
assert tevracamera.list_cameras() == ["INSTALLED-1"]
with tevracamera.Camera("INSTALLED-1") as camera:
    camera.trigger_mode = False
    camera.pixel_format = "mono8"
    camera.start()
    frame = camera.grab()
x, y = np.meshgrid(np.arange(32), np.arange(8))
assert frame.dtype == np.uint8 and (frame == (x + 2 * y) % 256).all()
print("installed module:", tevracamera.__file__)
PY
