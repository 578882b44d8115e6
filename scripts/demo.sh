#!/usr/bin/env bash
# The main job on two simulated cameras (one GigE, one USB3): list them, grab
# Mono8 and RGB8 frames with a software trigger, write them as PNG files.
set -euo pipefail
tool=${1:?usage: demo.sh PATH-TO-TEVRACAM OUT-DIR}
out=${2:-demo-out}
cameras="gige:DEMO-GIGE-1:1280x1024:30,usb3:DEMO-USB3-1:640x480:60"

# Simulated cameras only: tevracam --simulate restricts the camera library to them.
run() { echo "+ tevracam $*"; "$tool" --simulate "$cameras" "$@"; }

run list
run info --serial DEMO-GIGE-1
# --overwrite: the frames of an earlier demo in the same directory are replaced.
run grab --serial DEMO-GIGE-1 --count 5 --out "$out" --overwrite --format mono8 --trigger software --exposure 5000 --gain 2 --verbose
run grab --serial DEMO-USB3-1 --count 5 --out "$out" --overwrite --format rgb8 --trigger software --exposure 8000 --gain 1.5 --verbose
echo
echo "PNG files written to $(cd "$out" && pwd):"
ls -1 "$out"

# The same cameras from Python, through the tevracamera module of the same
# build (<build>/python beside <build>/tools/tevracam), when it was built.
module_dir="$(cd "$(dirname "$tool")/../.." && pwd)/python"
python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$module_dir/../CMakeCache.txt" 2>/dev/null || true)
if compgen -G "$module_dir/tevracamera*.so" >/dev/null && [ -n "$python" ]; then
    echo
    echo "+ $python (PYTHONPATH=$module_dir)"
    PYTHONPATH="$module_dir${PYTHONPATH:+:$PYTHONPATH}" TEVRA_PROVIDERS=sim TEVRA_SIM_CAMERAS="$cameras" \
        "$python" - <<'PY'
import tevracamera

print("cameras:", tevracamera.list_cameras())
with tevracamera.Camera("DEMO-USB3-1") as camera:
    camera.init()                       # trigger on, source Line0, RGB8
    camera.trigger_source = "software"
    camera.start()
    frame = camera.trigger_grab()
    print("DEMO-USB3-1 frame:", frame.shape, frame.dtype, "BGR at row 0, column 1:", frame[0, 1].tolist())
PY
else
    echo
    echo "(no Python module in $module_dir: configure with -DTEVRA_WITH_PYTHON=ON to build it)"
fi
