"""grab_frame(): the image as grab() gives it, with the camera's frame id, its
timestamps, the frames lost before it and its chunks. On the simulated
cameras, and on a zoo camera served by tevra-camsim (in a loopback-only
network namespace of its own), where injected loss shows as gaps in the ids
that are exactly the frames the simulator dropped."""

import json
import os
import shutil
import subprocess
import sys
import time

import numpy as np
import pytest

import tevracamera
from conftest import bgr8_pattern, mono8_pattern


def test_grab_frame_gives_the_image_grab_gives_and_ids_rising_by_one(open_camera):
    camera = open_camera("PY-GIGE", "mono8")
    before = time.monotonic_ns()
    frames = [camera.grab_frame() for _ in range(5)]
    after = time.monotonic_ns()
    for frame in frames:
        np.testing.assert_array_equal(frame.image, mono8_pattern(64, 48))
        assert (frame.width, frame.height, frame.pixel_format) == (64, 48, "Mono8")
        assert before <= frame.host_timestamp_ns <= after
        assert abs(frame.host_realtime_ns - time.time_ns()) < 60 * 10**9
        assert isinstance(frame.device_timestamp_ns, int)
        assert frame.lost == 0
        assert frame.chunks == {}
    ids = [frame.frame_id for frame in frames]
    assert ids == list(range(ids[0], ids[0] + 5))
    stamps = [frame.device_timestamp_ns for frame in frames]
    assert stamps == sorted(stamps) and len(set(stamps)) == 5
    assert [frame.host_timestamp_ns for frame in frames] == sorted(f.host_timestamp_ns for f in frames)


def test_each_image_is_an_array_of_its_own(open_camera):
    camera = open_camera("PY-USB3", "rgb8")
    first = camera.grab_frame()
    first.image[...] = 7
    second = camera.grab_frame()
    assert (first.image == 7).all()
    np.testing.assert_array_equal(second.image, bgr8_pattern(40, 30))
    assert second.frame_id == first.frame_id + 1


def test_ids_start_again_after_a_restart_with_nothing_lost(open_camera):
    camera = open_camera("PY-GIGE")
    camera.grab_frame()
    camera.grab_frame()
    camera.stop()
    camera.start()
    frame = camera.grab_frame()
    assert (frame.frame_id, frame.lost) == (1, 0)


def test_trigger_grab_frame_fires_the_software_trigger(open_camera):
    camera = open_camera("PY-GIGE", start=False)
    camera.trigger_mode = True
    camera.trigger_source = "software"
    camera.start()
    frames = [camera.trigger_grab_frame() for _ in range(3)]
    assert [frame.frame_id for frame in frames] == [1, 2, 3]


def test_grab_frame_before_start_raises_the_status(open_camera):
    camera = open_camera("PY-GIGE", start=False)
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.grab_frame()
    assert "grab_frame()" in str(raised.value)


# --- a zoo camera through tevra-camsim ---------------------------------------

CAMSIM = os.environ.get("TEVRA_CAMSIM_PROGRAM", "")
ZOO = os.environ.get("TEVRA_ZOO_CAMERAS_DIR", "")
ZOO_CAMERA = "Basler-acA1300-60gm"  # 30 frames/s by its seed


def grab_through_camsim(tmp_path, count, options, environment=None, camera=ZOO_CAMERA):
    if not CAMSIM or not os.access(CAMSIM, os.X_OK):
        pytest.skip("tevra-camsim is not built")
    if shutil.which("unshare") is None or subprocess.run(["unshare", "-n", "true"]).returncode != 0:
        pytest.skip("no private network namespace can be made here")
    seed = tmp_path / "camera.seed"
    with open(os.path.join(ZOO, camera + ".seed")) as zoo_seed:
        seed.write_text(zoo_seed.read() + "\nWidth=320\nHeight=240\n")
    helper = os.path.join(os.path.dirname(__file__), "camsim_grab_frames.py")
    run = subprocess.run(
        ["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$@"', "sh", sys.executable, helper, CAMSIM,
         os.path.join(ZOO, camera + ".xml"), str(seed), "PY-ZOO", str(count), *options],
        capture_output=True, text=True, timeout=90, env={**os.environ, **(environment or {})})
    assert run.returncode == 0, run.stderr
    return json.loads(run.stdout.strip().splitlines()[-1])


def test_a_zoo_camera_gives_ids_rising_by_one_and_device_timestamps_rising(tmp_path):
    result = grab_through_camsim(tmp_path, 40, [])
    frames = result["frames"]
    assert result["failures"] == []
    assert len(frames) == 40
    assert all(f["shape"] == [240, 320] and f["pixel_format"] == "Mono8" for f in frames)
    assert [f["id"] for f in frames] == list(range(frames[0]["id"], frames[0]["id"] + 40))
    assert all(f["lost"] == 0 for f in frames)
    stamps = [f["device_ns"] for f in frames]
    assert None not in stamps and stamps == sorted(stamps) and len(set(stamps)) == 40
    # 39 periods at 30 frames/s on the camera's clock, in nanoseconds.
    assert 0.9e9 < stamps[-1] - stamps[0] < 2.6e9


def test_under_loss_without_resend_the_id_gaps_are_the_frames_the_simulator_dropped(tmp_path):
    dropped_path = tmp_path / "dropped"
    result = grab_through_camsim(tmp_path, 40, ["--loss", "0.05", "--loss-seed", "5", "--no-resend",
                                                "--dropped-frames", str(dropped_path)])
    frames = result["frames"]
    assert len(frames) == 40
    ids = [f["id"] for f in frames]
    assert ids == sorted(set(ids))
    missing = set()
    for previous, frame in zip(frames, frames[1:]):
        assert frame["lost"] == frame["id"] - previous["id"] - 1
        missing.update(range(previous["id"] + 1, frame["id"]))
    # The simulator lists a frame right after sending it.
    dropped = {int(word) for word in dropped_path.read_text().split()}
    dropped = {frame_id for frame_id in dropped if ids[0] < frame_id < ids[-1]}
    assert dropped, "the loss injection took no frame: the test proves nothing"
    # Named on failure: gaps the simulator did not cause, and whether the
    # kernel dropped datagrams for want of receive buffer meanwhile.
    assert missing == dropped, (f"gaps not dropped by the simulator: {sorted(missing - dropped)}; "
                                f"receive-buffer drops: {result['receive_buffer_drops']}; "
                                f"failed grabs: {result['failures']}")


def test_a_zoo_cameras_chunks_come_with_each_frame(tmp_path):
    # FLIR's layout: a chunk per value, the exposure behind a formula.
    result = grab_through_camsim(tmp_path, 5, [], {"CAMSIM_CHUNKS": "Timestamp,FrameID,ExposureTime",
                                                   "CAMSIM_EXPOSURE_US": "4000"}, camera="FLIR-BFS-PGE-23S6C")
    frames = result["frames"]
    assert result["failures"] == []
    assert len(frames) == 5
    # The camera's own chunk layout; the ExposureTime chunk reads the exposure
    # set, the Timestamp chunk the frame's timestamp in the camera's ticks.
    ticks_per_ns = result["tick_frequency"] / 1e9
    for frame in frames:
        assert frame["shape"][:2] == [240, 320]
        assert {"ExposureTime", "FrameID", "Timestamp"} <= set(frame["chunks"]), frame["chunks"]
        assert frame["chunks"]["ExposureTime"] == pytest.approx(4000)
        assert frame["chunks"]["FrameID"] == frame["id"]
        assert frame["chunks"]["Timestamp"] == pytest.approx(frame["device_ns"] * ticks_per_ns, abs=1)
