"""Simulated cameras for the Python tests (the camera library reads the list
once, at the module's first call, so it is set before the import)."""

import os

import numpy as np
import pytest

os.environ["TEVRA_PROVIDERS"] = "sim"
os.environ.setdefault("TEVRA_LOG_LEVEL", "off")
# FPS 0: a frame whenever one is asked for, so free-running grabs never wait.
# PY-DEEP also offers 12-bit formats.
CAMERAS = {"PY-GIGE": (64, 48), "PY-USB3": (40, 30), "PY-DEEP": (32, 16)}
os.environ["TEVRA_SIM_CAMERAS"] = ("gige:PY-GIGE:64x48:0,usb3:PY-USB3:40x30:0,"
                                   "gige:PY-DEEP:32x16:0:Mono8+RGB8+Mono12+BayerRG12")

import tevracamera  # noqa: E402


def mono8_pattern(width, height):
    x, y = np.meshgrid(np.arange(width), np.arange(height))
    return ((x + 2 * y) % 256).astype(np.uint8)


def bgr8_pattern(width, height):
    """The simulator sends R = x, G = y, B = x + y (mod 256); frames come as BGR."""
    x, y = np.meshgrid(np.arange(width), np.arange(height))
    return np.stack([(x + y) % 256, y % 256, x % 256], axis=-1).astype(np.uint8)


@pytest.fixture
def open_camera():
    """Opens cameras by serial and closes every one at the end of the test."""
    opened = []

    def open_one(serial="PY-GIGE", pixel_format=None, start=True):
        camera = tevracamera.Camera(serial)
        opened.append(camera)
        # A simulated camera keeps its settings from one open to the next, as a
        # real one does: each test starts free-running.
        camera.trigger_mode = False
        if pixel_format is not None:
            camera.pixel_format = pixel_format
        if start:
            camera.start()
        return camera

    yield open_one
    for camera in opened:
        camera.close()
