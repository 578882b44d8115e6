"""A camera lost and back: reopen() applies the settings again, and with
reconnect=True grab and trigger_grab wait for the camera and go on.

The simulated cameras are unplugged, plugged back and replaced through the
camera library's test control (SimControl.cpp, loaded with ctypes)."""

import ctypes
import logging
import os
import signal

import numpy as np
import pytest

import tevracamera
from conftest import bgr8_pattern, mono8_pattern

SERIAL = "PY-GIGE"
WIDTH, HEIGHT = 64, 48


@pytest.fixture
def sim():
    path = os.environ.get("TEVRA_SIM_CONTROL")
    if not path:
        pytest.skip("TEVRA_SIM_CONTROL (the test-control library) is not set")
    library = ctypes.CDLL(path)
    library.simSetCameraLost.argtypes = [ctypes.c_char_p, ctypes.c_int]
    library.simSetCameras.argtypes = [ctypes.c_char_p]
    library.simFeatureValue.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_double)]

    class Sim:
        def lose(self, serial=SERIAL):
            assert library.simSetCameraLost(serial.encode(), 1) == 0

        def plug(self, serial=SERIAL):
            assert library.simSetCameraLost(serial.encode(), 0) == 0

        def replace_all(self):
            """Every camera anew, with its defaults: a camera power-cycled."""
            cameras = os.environ["TEVRA_SIM_CAMERAS"]
            assert library.simSetCameras(cameras.encode()) == len(cameras.split(","))

        def feature(self, name, serial=SERIAL):
            value = ctypes.c_double()
            assert library.simFeatureValue(serial.encode(), name.encode(), ctypes.byref(value)) == 1
            return value.value

    yield Sim()
    library.simSetCameras(os.environ["TEVRA_SIM_CAMERAS"].encode())


@pytest.fixture
def cameras():
    """Cameras opened by a test, closed at its end."""
    opened = []

    def open_one(**options):
        camera = tevracamera.Camera(SERIAL, **options)
        opened.append(camera)
        return camera

    yield open_one
    for camera in opened:
        camera.close()


class OnLogLine(logging.Handler):
    """Keeps the tevracamera logger's lines, and runs `action` on the first
    line containing `word`: inside the grab that met the loss."""

    def __init__(self, word=None, action=None):
        super().__init__()
        self.lines, self.word, self.action = [], word, action

    def emit(self, record):
        self.lines.append(record.getMessage())
        if self.action and self.word in record.getMessage():
            action, self.action = self.action, None
            action()


@pytest.fixture
def log_lines():
    logger = logging.getLogger("tevracamera")
    handlers = []

    def attach(word=None, action=None):
        handler = OnLogLine(word, action)
        logger.addHandler(handler)
        handlers.append(handler)
        return handler

    yield attach
    for handler in handlers:
        logger.removeHandler(handler)


def test_reopen_applies_the_settings_to_a_fresh_camera(sim, cameras):
    camera = cameras()
    camera.trigger_mode = False
    camera.pixel_format = "rgb8"
    camera.exposure_time = 5000.0
    camera.gain = 2.5
    camera.start()
    sim.lose()
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.grab()
    assert raised.value.status == tevracamera.DEVICE_LOST
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.reopen()  # not back yet
    assert raised.value.status == tevracamera.NOT_FOUND

    sim.replace_all()
    assert (sim.feature("Gain"), sim.feature("TriggerMode")) == (0.0, 0.0)  # a fresh camera
    camera.reopen()
    np.testing.assert_array_equal(camera.grab(), bgr8_pattern(WIDTH, HEIGHT))  # grabbing again, in RGB8
    assert camera.exposure_time == pytest.approx(5000.0)
    assert camera.gain == pytest.approx(2.5)
    assert camera.reconnects == 0  # a reopen by hand is not a reconnect


@pytest.mark.parametrize("fetch", ["grab", "trigger_grab"])
def test_reconnect_waits_for_the_camera_and_goes_on(sim, cameras, log_lines, fetch):
    camera = cameras(reconnect=True, reconnect_interval=0.01)
    camera.trigger_mode = fetch == "trigger_grab"
    camera.trigger_source = "software"
    camera.pixel_format = "mono8"
    camera.start()
    np.testing.assert_array_equal(getattr(camera, fetch)(), mono8_pattern(WIDTH, HEIGHT))
    log = log_lines("lost", sim.replace_all)
    sim.lose()

    np.testing.assert_array_equal(getattr(camera, fetch)(), mono8_pattern(WIDTH, HEIGHT))
    assert camera.reconnects == 1
    assert sim.feature("TriggerMode") == (1.0 if fetch == "trigger_grab" else 0.0)
    assert log.lines[0] == f"camera {SERIAL} lost, waiting for it to be listed again"
    assert log.lines[1].startswith(f"camera {SERIAL} back after ")
    assert len(log.lines) == 2


def test_reconnect_raises_when_the_camera_stays_away(sim, cameras, log_lines):
    camera = cameras(reconnect=True, reconnect_timeout=0.1, reconnect_interval=0.01)
    camera.trigger_mode = False
    camera.start()
    log = log_lines()
    sim.lose()
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.grab()
    assert raised.value.status == tevracamera.DEVICE_LOST
    assert log.lines[-1].startswith(f"camera {SERIAL} did not come back")
    assert camera.reconnects == 0

    sim.plug()  # back later: the next grab finds it
    np.testing.assert_array_equal(camera.grab(), mono8_pattern(WIDTH, HEIGHT))
    assert camera.reconnects == 1


def test_without_reconnect_a_loss_raises_at_once(sim, cameras, log_lines):
    camera = cameras()
    camera.trigger_mode = False
    camera.start()
    log = log_lines()
    sim.lose()
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.grab()
    assert raised.value.status == tevracamera.DEVICE_LOST
    assert log.lines == []


def test_ctrl_c_ends_the_wait(sim, cameras, log_lines):
    """reconnect_timeout=0 waits for ever: only the interrupt ends the wait."""
    camera = cameras(reconnect=True, reconnect_timeout=0, reconnect_interval=0.01)
    camera.trigger_mode = False
    camera.start()
    log = log_lines("lost", lambda: signal.raise_signal(signal.SIGINT))
    sim.lose()
    with pytest.raises(KeyboardInterrupt):
        camera.grab()
    assert log.lines == [f"camera {SERIAL} lost, waiting for it to be listed again"]

    sim.plug()  # the next grab waits again, and finds it
    np.testing.assert_array_equal(camera.grab(), mono8_pattern(WIDTH, HEIGHT))
    assert camera.reconnects == 1
