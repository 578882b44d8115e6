"""Run by test_frame_info.py inside a loopback-only network namespace: serves
a zoo camera with tevra-camsim on 127.0.0.1 and grabs frames from it with
grab_frame() through the Aravis provider. Prints one JSON line: the frames'
ids, lost counts, device timestamps and chunks, the failed grabs' statuses,
the camera's GevTimestampTickFrequency, and the datagrams the kernel dropped
for want of receive buffer.

    camsim_grab_frames.py PROGRAM DESCRIPTION SEED SERIAL COUNT [CAMSIM OPTION ...]

CAMSIM_CHUNKS (ChunkSelector entries, comma-separated) turns chunk data on
for them, after setting the exposure time to CAMSIM_EXPOSURE_US.
"""

import json
import os
import socket
import subprocess
import sys

os.environ["TEVRA_PROVIDERS"] = "aravis"
os.environ.pop("TEVRA_ARAVIS_FAKE", None)
os.environ.setdefault("TEVRA_LOG_LEVEL", "off")

import tevracamera  # noqa: E402


def receive_buffer_drops():
    """Datagrams the kernel dropped in this network namespace because a
    socket's receive buffer was full: loss the simulator did not cause."""
    with open("/proc/net/snmp") as snmp:
        rows = [line.split() for line in snmp if line.startswith("Udp:")]
    return int(rows[1][rows[0].index("RcvbufErrors")])


def serve(program, description, seed, serial, options):
    camera = subprocess.Popen([program, "--gige", "127.0.0.1", "--serial", serial, "--seed", seed, *options,
                               description], stdout=subprocess.PIPE, text=True)
    for line in camera.stdout:
        if line.strip() == "ready":
            return camera
    camera.wait()
    sys.exit(f"tevra-camsim ended without 'ready' (exit {camera.returncode})")


def main():
    program, description, seed, serial, count, *options = sys.argv[1:]
    # The interfaces of this process's network namespace (sysfs may show another's).
    names = sorted(name for _, name in socket.if_nameindex())
    if names != ["lo"]:
        sys.exit(f"not in a loopback-only network namespace: {names}")
    camera = serve(program, description, seed, serial, options)
    try:
        frames, failures = [], []
        chunks = [entry for entry in os.environ.get("CAMSIM_CHUNKS", "").split(",") if entry]
        with tevracamera.Camera(serial) as cam:
            cam.trigger_mode = False
            if chunks:
                cam.exposure_time = float(os.environ["CAMSIM_EXPOSURE_US"])
                cam.features["ChunkModeActive"] = True
                for entry in chunks:
                    cam.features["ChunkSelector"] = entry
                    cam.features["ChunkEnable"] = True
            tick_frequency = cam.features["GevTimestampTickFrequency"]
            cam.start()
            while len(frames) < int(count):
                try:
                    frame = cam.grab_frame()
                except tevracamera.CameraError as error:
                    failures.append(error.status)
                    if len(failures) > 10 * int(count):
                        break
                    continue
                frames.append({"id": frame.frame_id, "lost": frame.lost, "device_ns": frame.device_timestamp_ns,
                               "host_ns": frame.host_timestamp_ns, "shape": list(frame.image.shape),
                               "pixel_format": frame.pixel_format, "chunks": frame.chunks})
        print(json.dumps({"frames": frames, "failures": failures, "tick_frequency": tick_frequency,
                          "receive_buffer_drops": receive_buffer_drops()}))
    finally:
        camera.kill()
        camera.wait()


if __name__ == "__main__":
    main()
