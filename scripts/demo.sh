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
run grab --serial DEMO-GIGE-1 --count 5 --out "$out" --format mono8 --trigger software --exposure 5000 --gain 2 --verbose
run grab --serial DEMO-USB3-1 --count 5 --out "$out" --format rgb8 --trigger software --exposure 8000 --gain 1.5 --verbose
echo
echo "PNG files written to $(cd "$out" && pwd):"
ls -1 "$out"
