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


@pytest.mark.parametrize("name, value, sentence", [
    ("exposure_time", 1.0, "ExposureTime=1 refused: outside 15..10000000 us"),
    ("exposure_time", 2e7, "ExposureTime=20000000 refused: outside 15..10000000 us"),
    ("gain", -1.0, "Gain=-1 refused: outside 0..24 dB"),
    ("gain", 100.0, "Gain=100 refused: outside 0..24 dB"),
    ("trigger_delay_ms", 20000, "TriggerDelay=20000000 refused: outside 0..16000000 us"),
])
def test_values_out_of_range_are_refused_with_the_cameras_sentence(open_camera, name, value, sentence):
    camera = open_camera(start=False)
    before = getattr(camera, name)
    with pytest.raises(tevracamera.CameraError) as raised:
        setattr(camera, name, value)
    assert is_library_code(raised.value.status)
    assert str(raised.value).startswith(f"{name} = {value:g} failed: camera library code")
    assert str(raised.value).endswith(": " + sentence)
    assert getattr(camera, name) == before


@pytest.mark.parametrize("grabbing, sentence", [
    (False, "PixelFormat=BayerRG8 refused: not one of Mono8, RGB8"),
    (True, "PixelFormat=BayerRG8 refused: not writable now (read-only, locked or in an auto mode)"),
])
def test_a_format_the_camera_refuses_raises_and_the_camera_keeps_its_own(open_camera, grabbing, sentence):
    camera = open_camera("PY-GIGE", pixel_format="rgb8", start=grabbing)
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.pixel_format = "bayerrg8"
    assert is_library_code(raised.value.status)
    assert str(raised.value).startswith("pixel_format = 'bayerrg8' failed: camera library code")
    assert str(raised.value).endswith(": " + sentence)
    assert camera.pixel_format == "rgb8"


def test_a_format_locked_while_grabbing_raises_even_when_offered(open_camera):
    camera = open_camera("PY-GIGE", pixel_format="mono8")
    with pytest.raises(tevracamera.CameraError, match="PixelFormat=RGB8 refused: not writable now"):
        camera.pixel_format = "rgb8"
    assert camera.pixel_format == "mono8"
    assert camera.grab().shape == (48, 64)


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


@pytest.mark.parametrize("milliseconds", [0, 5, 16000])
def test_trigger_delay_reads_back_what_the_camera_holds(open_camera, milliseconds):
    camera = open_camera(start=False)
    camera.trigger_delay_ms = milliseconds
    assert camera.trigger_delay_ms == pytest.approx(milliseconds)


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
