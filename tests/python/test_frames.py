"""Frames as arrays: shapes, dtypes, the simulated pattern, sharing and out=."""

import numpy as np
import pytest

import tevracamera
from conftest import CAMERAS, bgr8_pattern, mono8_pattern

FORMATS = {"mono8": mono8_pattern, "rgb8": bgr8_pattern}


@pytest.mark.parametrize("serial", list(CAMERAS))
@pytest.mark.parametrize("pixel_format", list(FORMATS))
def test_frames_carry_the_simulated_pattern(open_camera, serial, pixel_format):
    camera = open_camera(serial, pixel_format)
    width, height = CAMERAS[serial]
    frame = camera.grab()
    assert frame.dtype == np.uint8
    assert frame.flags.c_contiguous and frame.flags.writeable
    np.testing.assert_array_equal(frame, FORMATS[pixel_format](width, height))
    assert (camera.width, camera.height) == (width, height)


def test_an_array_kept_by_the_user_survives_later_grabs(open_camera):
    camera = open_camera("PY-GIGE", "rgb8")
    kept = camera.grab()
    kept[...] = 7  # the user's own data from now on
    later = [camera.grab() for _ in range(3)]
    reused = camera.grab()
    camera.grab(out=reused)
    assert (kept == 7).all()
    assert len({kept.ctypes.data, *(a.ctypes.data for a in later)}) == 4
    for frame in later + [reused]:
        np.testing.assert_array_equal(frame, bgr8_pattern(64, 48))


def test_an_array_outlives_its_camera(open_camera):
    camera = tevracamera.Camera("PY-USB3")
    camera.trigger_mode = False
    camera.pixel_format = "mono8"
    camera.start()
    frame = camera.grab()
    view = frame[10:20, 5:]
    del camera, frame
    np.testing.assert_array_equal(view, mono8_pattern(40, 30)[10:20, 5:])


@pytest.mark.parametrize("make_out", [
    pytest.param(lambda camera: camera.grab(), id="array-from-grab"),          # filled in place
    pytest.param(lambda camera: camera.grab()[:], id="view-of-array-from-grab"),
    pytest.param(lambda camera: np.empty((48, 64, 3), np.uint8), id="numpy-array"),  # copied into
])
def test_grab_out_fills_the_given_array(open_camera, make_out):
    camera = open_camera("PY-GIGE", "rgb8")
    out = make_out(camera)
    out[...] = 0
    address = out.ctypes.data
    for grab in (camera.grab, camera.trigger_grab):
        returned = grab(out=out)
        assert returned is out and out.ctypes.data == address
        np.testing.assert_array_equal(out, bgr8_pattern(64, 48))
        out[...] = 0


@pytest.mark.parametrize("out, error, words", [
    (np.zeros((48, 64), np.uint8), ValueError, "the frame is (48, 64, 3) uint8 but out is (48, 64) uint8"),
    (np.zeros((64, 48, 3), np.uint8), ValueError, "but out is (64, 48, 3) uint8"),
    (np.zeros((48, 64, 3), np.uint16), ValueError, "but out is (48, 64, 3) uint16"),
    (np.zeros((48, 64, 3), np.float32), ValueError, "dtype float32"),
    (np.zeros((48, 64, 4), np.uint8), ValueError, "shape (H, W) or (H, W, 3)"),
    (np.zeros((48, 128, 3), np.uint8)[:, ::2], ValueError, "not C-contiguous"),
    (np.zeros(48 * 64 * 3, np.uint8), ValueError, "shape (H, W) or (H, W, 3)"),
    ([[0] * 64] * 48, TypeError, "must be a numpy.ndarray"),
])
def test_grab_out_of_the_wrong_kind_raises_and_leaves_it_alone(open_camera, out, error, words):
    camera = open_camera("PY-GIGE", "rgb8")
    before = np.array(out, copy=True)
    with pytest.raises(error, match=None) as raised:
        camera.grab(out=out)
    assert words in str(raised.value)
    np.testing.assert_array_equal(np.asarray(out), before)
    np.testing.assert_array_equal(camera.grab(), bgr8_pattern(64, 48))  # the camera goes on


def test_grab_out_refuses_a_read_only_array(open_camera):
    camera = open_camera("PY-GIGE", "rgb8")
    out = camera.grab()
    out.flags.writeable = False
    with pytest.raises(ValueError, match="read-only"):
        camera.grab(out=out)


def test_a_kept_frame_of_another_format_is_not_refilled_and_stays_valid(open_camera):
    # The library gives a buffer of the wrong size a new one; the array must
    # keep its own buffer (no use after free), untouched.
    camera = open_camera("PY-GIGE", "mono8")
    mono = camera.grab()
    mono[...] = 9
    camera.stop()
    camera.pixel_format = "rgb8"
    camera.start()
    with pytest.raises(ValueError, match=r"the frame is \(48, 64, 3\) uint8 but out is \(48, 64\) uint8"):
        camera.grab(out=mono)
    assert (mono == 9).all()
    mono += 1
    assert (mono == 10).all()
    colour = camera.grab()
    camera.grab(out=colour)
    np.testing.assert_array_equal(colour, bgr8_pattern(64, 48))


def test_one_array_filled_from_two_cameras(open_camera):
    gige = open_camera("PY-GIGE", "mono8")
    usb3 = open_camera("PY-USB3", "mono8")
    frame = gige.grab()
    with pytest.raises(ValueError, match=r"\(30, 40\) uint8 but out is \(48, 64\) uint8"):
        usb3.grab(out=frame)
    np.testing.assert_array_equal(gige.grab(out=frame), mono8_pattern(64, 48))
