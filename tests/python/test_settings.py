"""The trigger flow and the settings: round trips, refusals, closing."""

import gc

import numpy as np
import pytest

import tevracamera
from conftest import bgr8_pattern, mono8_pattern


def is_library_code(status):
    return status < 0 and (status & 0xFFFFFFFF) & 0x80000000 and status not in (
        tevracamera.NOT_FOUND, tevracamera.OPEN_FAILED, tevracamera.FRAME_UNCONVERTIBLE)


def test_trigger_flow(open_camera):
    camera = open_camera("PY-GIGE", start=False)
    assert (camera.trigger_source, camera.pixel_format) == (None, None)  # nothing set yet
    camera.init()
    assert (camera.trigger_mode, camera.trigger_source, camera.pixel_format) == (True, "line0", "rgb8")
    camera.trigger_source = "software"
    camera.start()
    np.testing.assert_array_equal(camera.trigger_grab(), bgr8_pattern(64, 48))
    camera.trigger()
    assert camera.frame_number == 2
    camera.trigger()
    np.testing.assert_array_equal(camera.grab(), bgr8_pattern(64, 48))
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.grab()  # trigger mode: no trigger, no frame within the time-out
    assert is_library_code(raised.value.status)
    assert str(raised.value).startswith("grab() failed: camera library code 0x")
    camera.stop()
    camera.trigger_mode = False
    camera.pixel_format = "mono8"
    camera.start()
    np.testing.assert_array_equal(camera.grab(), mono8_pattern(64, 48))


@pytest.mark.parametrize("name, value", [
    ("exposure_time", 5000.0), ("exposure_time", 15.0), ("gain", 2.5), ("gain", 0.0),
])
def test_settings_round_trip(open_camera, name, value):
    camera = open_camera(start=False)
    setattr(camera, name, value)
    assert getattr(camera, name) == pytest.approx(value)


@pytest.mark.parametrize("name, value", [
    ("exposure_time", 1.0), ("exposure_time", 2e7), ("gain", -1.0), ("gain", 100.0),
])
def test_values_out_of_range_are_refused(open_camera, name, value):
    camera = open_camera(start=False)
    before = getattr(camera, name)
    with pytest.raises(tevracamera.CameraError) as raised:
        setattr(camera, name, value)
    assert is_library_code(raised.value.status)
    assert str(raised.value).startswith(f"{name} = {value:g} failed: camera library code")
    assert getattr(camera, name) == before


@pytest.mark.parametrize("name, value, words", [
    ("pixel_format", "bayer8", "pixel_format 'bayer8' is not one of 'mono8', 'mono10', 'mono12'"),
    ("trigger_source", "line1", "trigger_source 'line1' is not one of 'software', 'line0'"),
])
def test_unknown_names_raise_value_error_and_change_nothing(open_camera, name, value, words):
    camera = open_camera(start=False)
    camera.init()
    with pytest.raises(ValueError, match=words):
        setattr(camera, name, value)
    assert (camera.pixel_format, camera.trigger_source) == ("rgb8", "line0")


@pytest.mark.parametrize("name, read_back, shape, dtype", [
    ("Mono12", "mono12", (16, 32), np.uint16),
    ("BAYERRG12", "bayerrg12", (16, 32, 3), np.uint16),
    ("RGB8", "rgb8", (16, 32, 3), np.uint8),
])
def test_every_converted_format_is_set_by_its_name_in_any_case(open_camera, name, read_back, shape, dtype):
    camera = open_camera("PY-DEEP", pixel_format=name)
    assert camera.pixel_format == read_back
    frame = camera.grab()
    assert (frame.shape, frame.dtype) == (shape, dtype)
    if read_back == "mono12":
        x, y = np.meshgrid(np.arange(32), np.arange(16))
        np.testing.assert_array_equal(frame, (x + 2 * y) % 4096)


@pytest.mark.parametrize("source", ["software", "line0", "line2", "line3", "source13"])
def test_every_trigger_source_is_accepted(open_camera, source):
    camera = open_camera(start=False)
    camera.trigger_source = source
    camera.trigger_delay_ms = 5
    assert camera.trigger_source == source


def test_trigger_delay_is_write_only(open_camera):
    camera = open_camera(start=False)
    with pytest.raises(AttributeError):
        camera.trigger_delay_ms


def test_with_block_closes_the_camera_when_its_body_raises():
    with pytest.raises(RuntimeError, match="body failed"):
        with tevracamera.Camera("PY-GIGE") as camera:
            camera.trigger_mode = False
            camera.start()
            raise RuntimeError("body failed")
    camera.close()  # closing again does nothing
    with tevracamera.Camera("PY-GIGE") as again:  # the first one let go of the camera
        again.pixel_format = "mono8"
        again.start()
        assert again.grab().shape == (48, 64)


def test_operations_after_close_raise():
    camera = tevracamera.Camera("PY-GIGE")
    camera.close()
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.grab()
    assert raised.value.status != tevracamera.OK
    assert str(raised.value).startswith("grab() failed: ")


def test_a_camera_collected_while_grabbing_lets_go_of_the_camera():
    camera = tevracamera.Camera("PY-USB3")
    camera.trigger_mode = False
    camera.pixel_format = "mono8"
    camera.start()
    frame = camera.grab()
    del camera
    gc.collect()
    with tevracamera.Camera("PY-USB3") as again:
        again.start()
        np.testing.assert_array_equal(again.grab(), frame)
