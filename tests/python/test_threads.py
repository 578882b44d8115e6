"""The GIL is released while the library waits; one Camera is shared safely."""

import threading
import time

import numpy as np
import pytest

import tevracamera
from conftest import bgr8_pattern, mono8_pattern


def test_other_threads_run_while_trigger_grab_waits_and_the_same_camera_waits_its_turn(open_camera):
    camera = open_camera("PY-GIGE", start=False)
    camera.init()  # source Line0: the software trigger yields no frame
    camera.start()
    other = open_camera("PY-USB3", "mono8")
    ticks, done = [], {}
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    def use(name, call):
        time.sleep(0.2)  # once the trigger_grab below has begun
        call()
        done[name] = time.monotonic()

    helpers = [threading.Thread(target=count),
               threading.Thread(target=use, args=("same camera", lambda: camera.serial)),
               threading.Thread(target=use, args=("other camera", other.grab))]
    for helper in helpers:
        helper.start()
    started = time.monotonic()
    try:
        with pytest.raises(tevracamera.CameraError):
            camera.trigger_grab()
    finally:
        ended = time.monotonic()
        stop.set()
        for helper in helpers:
            helper.join()
    during = [t for t in ticks if started < t < ended]
    assert ended - started >= 2.5
    # With the GIL held the counter would be frozen for the whole wait; sleeping
    # 1 ms per tick it makes hundreds of ticks in these seconds.
    assert len(during) > 200
    assert max(np.diff(during)) < 0.5
    assert done["other camera"] < started + 1.0  # cameras do not wait for each other
    assert done["same camera"] > started + 2.5   # it waited for the trigger_grab: one call at a time


def test_one_camera_used_from_two_threads(open_camera):
    camera = open_camera("PY-GIGE", "rgb8")
    expected = bgr8_pattern(64, 48)
    failures = []
    shared = camera.grab()

    def grab_many():
        try:
            mine = camera.grab()
            for _ in range(100):
                np.testing.assert_array_equal(camera.grab(), expected)
                camera.grab(out=mine)
                camera.grab(out=shared)  # both threads fill one array: never torn down under either
                np.testing.assert_array_equal(mine, expected)
        except Exception as error:  # reported by the main thread
            failures.append(error)

    threads = [threading.Thread(target=grab_many) for _ in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    np.testing.assert_array_equal(shared, expected)


def test_a_camera_dropped_while_another_thread_grabs_from_it():
    camera = tevracamera.Camera("PY-USB3")
    camera.trigger_mode = False
    camera.pixel_format = "mono8"
    camera.start()
    grabbed = []
    started = threading.Event()

    def grab_many(camera):
        started.set()
        for _ in range(50):
            grabbed.append(camera.grab())

    thread = threading.Thread(target=grab_many, args=(camera,))
    thread.start()
    started.wait()
    del camera  # the thread's reference keeps it open until the thread ends
    thread.join()
    assert len(grabbed) == 50
    np.testing.assert_array_equal(grabbed[-1], mono8_pattern(40, 30))
    with tevracamera.Camera("PY-USB3") as again:
        again.start()
        assert again.grab().shape == (30, 40)
