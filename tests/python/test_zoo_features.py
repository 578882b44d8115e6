"""Camera.features and the properties on the zoo's GigE Vision cameras
(real cameras' descriptions) served by tevra-camsim, each in a loopback-only
network namespace: every value reads with its feature's Python type or is
refused with the camera's sentence, the
region sets the frames' size and width/height without a frame, the
refusals carry the camera's sentence, and saved settings load back."""

import json
import re
import os
import shutil
import subprocess
import sys

import pytest

CAMSIM = os.environ.get("TEVRA_CAMSIM_PROGRAM")
CAMERAS_DIR = os.environ.get("TEVRA_ZOO_CAMERAS_DIR")
# Name, serial, and whether it is a colour camera (the colour ones name RGB8
# RGB8Packed, as older cameras do).
ZOO_GIGE = [("Basler-acA1300-60gm", "ZOOACA1300", False), ("Basler-a2A2600-20gmBAS", "ZOOA2A2600", False),
            ("FLIR-BFS-PGE-23S6C", "ZOOBFSPGE", True), ("PGR_Flea3_GE_28S4C", "ZOOFLEA3GE", True),
            ("PGR_GS3_PGE_23S6C", "ZOOGS3PGE", True)]


def drive(name, serial):
    if not CAMSIM or not CAMERAS_DIR:
        pytest.skip("tevra-camsim is not built")
    if shutil.which("unshare") is None or subprocess.run(["unshare", "-n", "true"]).returncode != 0:
        pytest.skip("no private network namespace here (unshare -n)")
    helper = os.path.join(os.path.dirname(__file__), "camsim_features.py")
    result = subprocess.run(
        ["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$@"', "sh", sys.executable, helper, CAMSIM,
         CAMERAS_DIR, name, serial], capture_output=True, text=True, timeout=100)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout.strip().splitlines()[-1])


@pytest.mark.parametrize("name, serial, colour", ZOO_GIGE)
def test_a_zoo_cameras_features_and_properties(name, serial, colour):
    seen = drive(name, serial)
    assert seen["count"] > 50
    assert seen["mistyped"] == []
    assert seen["typed"] > 50
    # What the camera does not give now (event and chunk data that only an
    # event or a frame fills, an enumeration's value without an entry) is a
    # CameraError whose sentence names the feature.
    for error in seen["unreadable"]:
        name = error.split("'")[1]
        assert re.fullmatch(rf"features\['{name}'\] failed: camera library code 0x8000[0-9a-f]{{4}} \(-?\d+\): "
                            rf"{name} refused: .+", error), error
    assert seen["read"] == seen["set"]
    assert seen["frame"] == seen["set"][::-1]  # (rows, columns)

    too_wide, minimum, maximum = seen["too_wide"]
    assert seen["width_refusal"].startswith(f"features['Width'] = {too_wide} failed: camera library code 0x")
    assert f": Width={too_wide} refused: outside {minimum}..{maximum}" in seen["width_refusal"]
    assert seen["width_after"] == minimum

    assert "BayerGB16" not in seen["entries"]
    assert seen["format_refusal"].endswith(": PixelFormat=BayerGB16 refused: not one of " + ", ".join(seen["entries"]))
    assert seen["format_after"] == seen["format_before"]
    if colour:
        assert seen["rgb8"] == "rgb8"
    else:
        assert seen["rgb8"].endswith(": PixelFormat=RGB8 refused: not one of " + ", ".join(seen["entries"]))

    assert seen["loaded_back"], seen["load_refused"]
