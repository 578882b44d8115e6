"""Camera.features: typed reads and writes, ranges and entries, the listing,
the camera's refusal sentences, and width/height read from the features."""

import pytest

import tevracamera
from conftest import mono8_pattern

# PY-GIGE: 64x48, Mono8 and RGB8 (conftest.py).
WIDTH, HEIGHT = 64, 48

# A simulated camera keeps its settings from one open to the next, so every
# test puts back what it may change, in an order the camera accepts (the
# offsets before the size they bound).
RESTORED = ["OffsetX", "OffsetY", "Width", "Height", "PixelFormat", "ReverseX", "DeviceUserID", "ExposureTime",
            "Gain", "TriggerMode", "TriggerSource"]


@pytest.fixture
def camera():
    opened = tevracamera.Camera("PY-GIGE")
    opened.trigger_mode = False
    saved = {name: opened.features[name] for name in RESTORED}
    yield opened
    opened.stop()
    for name in ("OffsetX", "OffsetY"):
        opened.features[name] = 0
    for name, value in saved.items():
        opened.features[name] = value
    opened.close()


@pytest.mark.parametrize("name, kind", [
    ("Width", int), ("ExposureTime", float), ("PixelFormat", str), ("ReverseX", bool), ("DeviceUserID", str),
])
def test_a_value_reads_as_its_features_type(camera, name, kind):
    assert type(camera.features[name]) is kind


def test_read_only_features_read_what_the_camera_is(camera):
    assert (camera.features["DeviceSerialNumber"], camera.features["WidthMax"]) == ("PY-GIGE", WIDTH)


@pytest.mark.parametrize("name, value", [
    ("Width", 32), ("Height", 16), ("ExposureTime", 1234.5), ("ExposureTime", 15), ("Gain", 0.5),
    ("PixelFormat", "RGB8"), ("ReverseX", True), ("ReverseX", False), ("DeviceUserID", "left of line 3"),
])
def test_a_written_value_reads_back(camera, name, value):
    camera.features[name] = value
    assert camera.features[name] == value


@pytest.mark.parametrize("name, value, sentence", [
    ("Width", 999999, "Width=999999 refused: outside 16..64 px"),
    ("Height", 8, "Height=8 refused: outside 16..48 px"),
    ("ExposureTime", 2e7, "ExposureTime=20000000 refused: outside 15..10000000 us"),
    ("Gain", -1.5, "Gain=-1.5 refused: outside 0..24 dB"),
    ("PixelFormat", "BayerRG8", "PixelFormat=BayerRG8 refused: not one of Mono8, RGB8"),
    ("WidthMax", 100, "WidthMax=100 refused: not writable now (read-only, locked or in an auto mode)"),
    ("NoSuchFeature", 1, "NoSuchFeature refused: no feature of that name"),
])
def test_a_refused_value_raises_the_cameras_sentence_and_changes_nothing(camera, name, value, sentence):
    before = camera.features[name] if name in camera.features else None
    with pytest.raises(tevracamera.CameraError) as raised:
        camera.features[name] = value
    assert str(raised.value).startswith(f"features['{name}'] = {value!r} failed: camera library code 0x")
    assert str(raised.value).endswith(": " + sentence)
    assert raised.value.status < 0
    if before is not None:
        assert camera.features[name] == before


@pytest.mark.parametrize("name, value, words", [
    ("Width", "640", "Width is an integer feature; it takes an int"),
    ("Width", 32.0, "Width is an integer feature; it takes an int"),
    ("Width", True, "Width is an integer feature; it takes an int"),
    ("ExposureTime", "fast", "ExposureTime is a float feature; it takes a float or an int"),
    ("ReverseX", 1, "ReverseX is a boolean feature; it takes a bool"),
    ("PixelFormat", 0x01080001, "PixelFormat is an enumeration feature; it takes a str"),
    ("TriggerSoftware", 1, r"TriggerSoftware is a command; run it with features.execute\('TriggerSoftware'\)"),
])
def test_a_value_of_another_type_raises_type_error_and_changes_nothing(camera, name, value, words):
    before = camera.features[name] if name != "TriggerSoftware" else None
    with pytest.raises(TypeError, match=words):
        camera.features[name] = value
    if before is not None:
        assert camera.features[name] == before


def test_an_integer_beyond_64_bits_raises_overflow_error(camera):
    with pytest.raises(OverflowError):
        camera.features["Width"] = 2**64


def test_ranges_and_entries_are_what_the_camera_takes_now(camera):
    features = camera.features
    assert features.range("Width") == tevracamera.FeatureRange(16, WIDTH, 1, "px")
    minimum, maximum, increment, unit = features.range("ExposureTime")
    assert (minimum, maximum, increment, unit) == (15.0, 1e7, None, "us")
    assert features.entries("PixelFormat") == ["Mono8", "RGB8"]
    assert features.entries("TriggerMode") == ["Off", "On"]
    # The region bounds itself: the offset's maximum follows the width.
    features["Width"] = 40
    assert features.range("OffsetX").maximum == WIDTH - 40


@pytest.mark.parametrize("call, name, words", [
    ("range", "PixelFormat", r"PixelFormat is an enumeration; features.entries\('PixelFormat'\) lists"),
    ("range", "DeviceUserID", "DeviceUserID is a string feature; it takes no range"),
    ("entries", "Width", "Width is an integer feature; it takes no entries"),
])
def test_range_and_entries_of_another_type_raise_type_error(camera, call, name, words):
    with pytest.raises(TypeError, match=words):
        getattr(camera.features, call)(name)


def test_the_listing_holds_every_feature_but_the_categories(camera):
    features = camera.features
    names = list(features)
    assert len(features) == len(names) == len(set(names))
    assert {"Width", "Height", "OffsetX", "PixelFormat", "ExposureTime", "TriggerSoftware"} <= set(names)
    assert all(features.info(name).type != "category" for name in names)
    assert all(name in features for name in names)
    for absent in ("ImageFormatControl", "NoSuchFeature", 42, None):
        assert absent not in features


def test_info_describes_the_feature(camera):
    info = camera.features.info("Width")
    assert (info.name, info.category, info.type, info.access, info.visibility) == \
        ("Width", "ImageFormatControl", "integer", "RW", "beginner")
    assert info.tooltip
    assert camera.features.info("WidthMax").access == "RO"


def test_execute_runs_a_command(camera):
    camera.trigger_mode = True
    camera.trigger_source = "software"
    camera.pixel_format = "mono8"
    camera.start()
    camera.features.execute("TriggerSoftware")
    assert (camera.grab() == mono8_pattern(WIDTH, HEIGHT)).all()
    with pytest.raises(tevracamera.CameraError, match="Width refused: the feature is of another type"):
        camera.features.execute("Width")


def test_width_and_height_come_from_the_features_without_a_frame(camera):
    camera.features["Width"] = 32
    camera.features["Height"] = 24
    camera.trigger_mode = True  # no trigger: a fetched frame would time out
    camera.start()
    assert (camera.width, camera.height) == (32, 24)
    camera.stop()
    camera.trigger_mode = False
    camera.pixel_format = "mono8"
    camera.start()
    frame = camera.grab()
    assert frame.shape == (24, 32)
    assert (frame == mono8_pattern(32, 24)).all()


@pytest.mark.parametrize("feature, value, prop, read", [
    ("PixelFormat", "RGB8", "pixel_format", "rgb8"),
    ("PixelFormat", "Mono8", "pixel_format", "mono8"),
    ("TriggerMode", "On", "trigger_mode", True),
    ("TriggerSource", "Line2", "trigger_source", "line2"),
])
def test_properties_read_what_the_camera_holds(camera, feature, value, prop, read):
    camera.features[feature] = value
    assert getattr(camera, prop) == read


def test_a_closed_camera_refuses_with_its_sentence():
    closed = tevracamera.Camera("PY-GIGE")
    features = closed.features
    closed.close()
    with pytest.raises(tevracamera.CameraError, match="Width refused: the camera is not open"):
        features["Width"]
    with pytest.raises(tevracamera.CameraError, match="refused: the camera is not open"):
        closed.width


def test_saved_settings_load_back_after_changes(camera, tmp_path):
    path = tmp_path / "camera.txt"
    camera.save_settings(str(path))
    assert "Width\t64\n" in path.read_text()
    saved = {name: camera.features[name] for name in ("Width", "Height", "ExposureTime", "PixelFormat", "ReverseX")}
    for name, value in (("Width", 32), ("Height", 16), ("ExposureTime", 777.0), ("PixelFormat", "RGB8"),
                        ("ReverseX", not saved["ReverseX"])):
        camera.features[name] = value
    assert camera.load_settings(str(path)) == []
    assert {name: camera.features[name] for name in saved} == saved


def test_loading_reports_what_the_camera_refused_and_takes_the_rest(camera, tmp_path):
    path = tmp_path / "camera.txt"
    path.write_text("# by hand\nWidth\t999999\nHeight\t20\n")
    refused = camera.load_settings(str(path))
    assert refused == [tevracamera.RefusedSetting("Width", "999999", "Width=999999 refused: outside 16..64 px")]
    assert (camera.features["Width"], camera.features["Height"]) == (WIDTH, 20)


def test_settings_files_that_cannot_be_used_raise_and_apply_nothing(camera, tmp_path):
    malformed = tmp_path / "malformed.txt"
    malformed.write_text("Height\t20\nWidth 32\n")
    with pytest.raises(ValueError, match="malformed.txt"):
        camera.load_settings(str(malformed))
    assert camera.features["Height"] == HEIGHT
    with pytest.raises(FileNotFoundError):
        camera.load_settings(str(tmp_path / "absent.txt"))
    with pytest.raises(OSError):
        camera.save_settings(str(tmp_path / "no such folder" / "camera.txt"))
