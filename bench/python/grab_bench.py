#!/usr/bin/env python3
"""Frames per second of a Python grab loop against the same loop in C++.

Side by side in one run: BM_GrabRGB8 of tevra-bench (the C++ loop, grabImage
into one reused cv::Mat) and two Python loops on the same kind of simulated
camera (RGB8, FPS 0: a frame whenever one is asked for):
  grab(out=frame)  fills one array in place, and
  frame = grab()   a new array per frame.
The three alternate in short rounds (REPETITIONS of them), so that a change
of the machine's load between rounds touches all three alike; each round's
Python rate is divided by the same round's C++ rate, and the median of those
paired ratios is the result, next to the median rates. The best rates (and
their ratio) are printed too: on a loaded machine they are the closest to what
each loop does undisturbed. Targets: grab(out=)
>= 0.98 x C++, grab() >= 0.90 x C++; the exit status is 1 when a median ratio
misses its target.

usage: grab_bench.py BUILD-DIR [WIDTHxHEIGHT] [--repetitions N] [--seconds S]
  (the module is taken from BUILD-DIR/python; the script runs itself again
  with the interpreter the module was built for when that is another one)
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

TARGETS = {"grab(out=)": 0.98, "grab()": 0.90}
SERIAL = "PYBENCH-RGB"


def cpp_fps(bench, width, height, seconds):
    result = subprocess.run(
        [bench, f"--benchmark_filter=^BM_GrabRGB8/{width}/{height}/real_time$",
         f"--benchmark_min_time={seconds}", "--benchmark_format=json"],
        check=True, capture_output=True, text=True, env={**os.environ, "TEVRA_PROVIDERS": "sim"})
    runs = json.loads(result.stdout)["benchmarks"]
    if not runs or "error_message" in runs[0]:
        sys.exit(f"tevra-bench gave no BM_GrabRGB8/{width}/{height}: {result.stdout[-400:]}")
    return runs[0]["items_per_second"]


def python_fps(camera, in_place, seconds):
    frame = camera.grab()  # the first frame allocates the array grab(out=) reuses
    count = 0
    start = time.perf_counter()
    deadline = start + seconds
    if in_place:
        while True:
            for _ in range(10):
                camera.grab(out=frame)
            count += 10
            now = time.perf_counter()
            if now >= deadline:
                break
    else:
        while True:
            for _ in range(10):
                frame = camera.grab()
            count += 10
            now = time.perf_counter()
            if now >= deadline:
                break
    return count / (now - start)


def built_for(build_dir):
    """Python3_EXECUTABLE of the build's CMake cache, or None."""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith("Python3_EXECUTABLE:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("size", nargs="?", default="2448x2048")
    parser.add_argument("--repetitions", type=int, default=21)
    parser.add_argument("--seconds", type=float, default=0.4)
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    bench = os.path.join(args.build_dir, "bench", "tevra-bench")

    # The camera library reads these once, at the module's first call.
    os.environ["TEVRA_PROVIDERS"] = "sim"
    os.environ["TEVRA_SIM_CAMERAS"] = f"gige:{SERIAL}:{width}x{height}:0"
    sys.path.insert(0, os.path.join(args.build_dir, "python"))
    try:
        import numpy  # noqa: F401  (the module's arrays need it)
        import tevracamera
    except ImportError:
        interpreter = built_for(args.build_dir)
        if interpreter is None or os.path.realpath(interpreter) == os.path.realpath(sys.executable):
            raise
        os.execv(interpreter, [interpreter, *sys.argv])

    camera = tevracamera.Camera(SERIAL)
    camera.pixel_format = "rgb8"
    camera.start()
    shape = camera.grab().shape
    python_fps(camera, True, 0.3)  # warm up: the first large buffers fault their pages in
    python_fps(camera, False, 0.3)
    print(f"{width}x{height} RGB8 -> {shape} uint8 BGR, {args.repetitions} repetitions of {args.seconds} s each")

    runs = {"C++": [], "grab(out=)": [], "grab()": []}
    for repetition in range(args.repetitions):
        runs["C++"].append(cpp_fps(bench, width, height, args.seconds))
        runs["grab(out=)"].append(python_fps(camera, True, args.seconds))
        runs["grab()"].append(python_fps(camera, False, args.seconds))
        print(f"  run {repetition + 1}: " + ", ".join(f"{name} {values[-1]:.1f}/s" for name, values in runs.items()))
    camera.close()

    cpp = statistics.median(runs["C++"])
    cpp_best = max(runs["C++"])
    print(f"{'loop':<12}{'median fps':>12}{'ratio':>8}{'best fps':>10}{'ratio':>8}{'target':>8}")
    print(f"{'C++':<12}{cpp:>12.1f}{'':>8}{cpp_best:>10.1f}")
    missed = False
    for name, target in TARGETS.items():
        ratio = statistics.median(python / native for python, native in zip(runs[name], runs["C++"]))
        best = max(runs[name])
        missed |= ratio < target
        print(f"{name:<12}{statistics.median(runs[name]):>12.1f}{ratio:>8.3f}{best:>10.1f}{best / cpp_best:>8.3f}"
              f"{target:>8.2f}{'' if ratio >= target else '  MISSED'}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
