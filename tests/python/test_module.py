"""Listing, opening, the status constants and CameraError."""

import ast
import os
import pickle
import subprocess
import sys

import pytest

import tevracamera
from conftest import CAMERAS


def test_status_constants_are_the_interface_values():
    assert (tevracamera.OK, tevracamera.NOT_FOUND, tevracamera.OPEN_FAILED,
            tevracamera.FRAME_UNCONVERTIBLE, tevracamera.NO_DEVICE, tevracamera.NO_HANDLE) == \
        (0, -1, -2, -3, -97999, -2**31)


def test_timeout_and_lost_have_the_interface_values():
    assert (tevracamera.TIMEOUT, tevracamera.DEVICE_LOST) == (-2**31 + 0x12, -2**31 + 0x14)


def test_a_timeout_is_named_in_the_message(open_camera):
    camera = open_camera("PY-GIGE", start=False)
    camera.trigger_mode = True  # no trigger, so no frame within the time-out
    camera.start()
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.grab()
    assert raised.value.status == tevracamera.TIMEOUT
    assert str(raised.value) == "grab() failed: camera library code 0x80000012 (TIMEOUT, -2147483630)"


def test_lists_the_simulated_cameras_in_order():
    assert tevracamera.list_cameras() == list(CAMERAS)


def test_lists_nothing_without_cameras():
    env = {**os.environ, "TEVRA_SIM_CAMERAS": ""}
    result = subprocess.run([sys.executable, "-c", "import tevracamera; print(tevracamera.list_cameras())"],
                            env=env, capture_output=True, text=True, check=True)
    assert result.stdout.strip() == "[]"


@pytest.mark.parametrize("serial, status", [
    ("NO-SUCH-CAMERA", tevracamera.NOT_FOUND),
    ("py-gige", tevracamera.NOT_FOUND),  # serials are case-sensitive
    ("", tevracamera.NOT_FOUND),
])
def test_open_of_an_unknown_serial_raises_not_found(serial, status):
    with pytest.raises(tevracamera.CameraError) as raised:
        tevracamera.Camera(serial)
    assert raised.value.status == status
    assert str(raised.value) == f"open('{serial}') failed: NOT_FOUND (-1)"


def test_a_camera_opened_twice_refuses_the_second_open(open_camera):
    first = open_camera("PY-GIGE", start=False)
    with pytest.raises(tevracamera.CameraError) as raised:
        tevracamera.Camera("PY-GIGE")
    assert raised.value.status == tevracamera.OPEN_FAILED
    assert first.serial == "PY-GIGE"


def test_camera_error_carries_status_and_message_and_pickles():
    error = tevracamera.CameraError(-2147483630, "grab() failed: camera library code 0x80000012 (-2147483630)")
    assert isinstance(error, Exception)
    again = pickle.loads(pickle.dumps(error))
    assert (again.status, str(again), type(again)) == (error.status, str(error), tevracamera.CameraError)


def test_the_stub_names_what_the_module_has():
    stub_path = os.path.join(os.path.dirname(tevracamera.__file__), "tevracamera.pyi")
    with open(stub_path) as stub_file:
        stub = ast.parse(stub_file.read())

    def names(body):
        found = set()
        for node in body:
            if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
                found.add(node.name)
            elif isinstance(node, ast.AnnAssign):
                found.add(node.target.id)
        return {name for name in found if not name.startswith("_")}

    camera_stub = next(node for node in stub.body if isinstance(node, ast.ClassDef) and node.name == "Camera")
    module_names = {name for name in dir(tevracamera) if not name.startswith("_")}
    assert names(stub.body) == module_names
    assert names(camera_stub.body) == {name for name in dir(tevracamera.Camera) if not name.startswith("_")}
