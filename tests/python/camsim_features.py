"""Run by test_zoo_features.py inside a loopback-only network namespace: serves
a zoo camera with tevra-camsim on 127.0.0.1 (its seed, with a 640 x 480
region) and drives its features through Camera.features and the properties,
by the Aravis provider. Prints one JSON line of what it saw.

    camsim_features.py PROGRAM CAMERAS_DIR NAME SERIAL
"""

import json
import os
import socket
import subprocess
import sys
import tempfile

os.environ["TEVRA_PROVIDERS"] = "aravis"
os.environ.pop("TEVRA_ARAVIS_FAKE", None)
os.environ.setdefault("TEVRA_LOG_LEVEL", "off")

import tevracamera  # noqa: E402

KINDS = {"integer": int, "float": float, "enumeration": str, "boolean": bool, "string": str}


def serve(program, cameras_dir, name, serial, seed_dir):
    seed = os.path.join(seed_dir, name + ".seed")
    with open(os.path.join(cameras_dir, name + ".seed")) as original, open(seed, "w") as ours:
        ours.write(original.read() + "\n# small frames\nWidth=640\nHeight=480\n")
    camera = subprocess.Popen([program, "--gige", "127.0.0.1", "--serial", serial, "--seed", seed,
                               os.path.join(cameras_dir, name + ".xml")], stdout=subprocess.PIPE, text=True)
    for line in camera.stdout:
        if line.strip() == "ready":
            return camera
    camera.wait()
    sys.exit(f"tevra-camsim ended without 'ready' (exit {camera.returncode})")


def refusal(assign):
    try:
        assign()
    except tevracamera.CameraError as error:
        return str(error)
    return None


def drive(serial):
    seen = {}
    with tevracamera.Camera(serial) as camera:
        features = camera.features
        names = list(features)
        seen["count"] = len(names)
        seen["mistyped"], seen["unreadable"], seen["typed"] = [], [], 0
        for name in names:
            info = features.info(name)
            if info.type not in KINDS or info.access not in ("RO", "RW"):
                continue
            try:
                value = features[name]
            except tevracamera.CameraError as error:
                seen["unreadable"].append(str(error))
                continue
            seen["typed"] += 1
            if type(value) is not KINDS[info.type]:
                seen["mistyped"].append(f"{name}: {info.type} read as {type(value).__name__}")

        # The smallest region, set while triggered: width and height need no frame.
        camera.trigger_mode = True
        width, height = features.range("Width"), features.range("Height")
        features["Width"], features["Height"] = width.minimum, height.minimum
        seen["set"] = [width.minimum, height.minimum]
        seen["read"] = [camera.width, camera.height]
        camera.trigger_mode = False
        camera.start()
        seen["frame"] = list(camera.grab().shape[:2])
        camera.stop()

        too_wide = width.maximum + width.increment
        seen["too_wide"] = [too_wide, width.minimum, width.maximum]
        seen["width_refusal"] = refusal(lambda: features.__setitem__("Width", too_wide))
        seen["width_after"] = features["Width"]
        seen["entries"] = features.entries("PixelFormat")
        seen["format_before"] = camera.pixel_format
        seen["format_refusal"] = refusal(lambda: setattr(camera, "pixel_format", "bayergb16"))
        seen["format_after"] = camera.pixel_format
        seen["rgb8"] = refusal(lambda: setattr(camera, "pixel_format", "rgb8")) or camera.pixel_format

        # Saved, changed, loaded: the values saved come back.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "settings.txt")
            camera.save_settings(path)
            saved = {name: features[name] for name in ("Width", "Height", "PixelFormat")}
            features["Width"], features["Height"] = width.minimum, height.minimum
            camera.pixel_format = "mono8"
            seen["load_refused"] = [list(r) for r in camera.load_settings(path)]
        seen["loaded_back"] = {name: features[name] for name in saved} == saved
    return seen


def main():
    program, cameras_dir, name, serial = sys.argv[1:]
    # The interfaces of this process's network namespace (sysfs may show another's).
    interfaces = sorted(interface for _, interface in socket.if_nameindex())
    if interfaces != ["lo"]:
        sys.exit(f"not in a loopback-only network namespace: {interfaces}")
    with tempfile.TemporaryDirectory() as seed_dir:
        camera = serve(program, cameras_dir, name, serial, seed_dir)
        try:
            print(json.dumps(drive(serial)))
        finally:
            camera.kill()
            camera.wait()


if __name__ == "__main__":
    main()
