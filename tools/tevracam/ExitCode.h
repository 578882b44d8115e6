#pragma once

// The exit codes of tevracam, one per kind of failure, so that scripts can tell
// "no such camera" from "the camera refused" from "cannot write the files".
// The --help footer lists them (kExitCodeHelp).

namespace tevracam {

constexpr int kExitSuccess = 0;
constexpr int kExitNotFound = 1;         // no camera at all, or none with the serial
constexpr int kExitUsage = 2;            // bad arguments
constexpr int kExitNoDisplay = 2;        // view: no display to open a window on
constexpr int kExitCameraFailed = 3;     // open, a setting or the start of grabbing refused
constexpr int kExitOutputFailed = 4;     // the output directory cannot be created or written
constexpr int kExitAllFramesFailed = 5;  // grab: not one frame was written
constexpr int kExitInterrupted = 130;    // stopped by Ctrl-C (128 + SIGINT)

constexpr const char* kExitCodeHelp =
    "Exit codes:\n"
    "  0    success (grab: at least one frame written; dropped and failed frames are\n"
    "       counted; view: closed with q or by closing the window)\n"
    "  1    no camera found (list), or no camera with the given serial\n"
    "  2    bad arguments; view: no display (DISPLAY unset or unreachable)\n"
    "  3    the camera refused: open, a setting, or the start of grabbing\n"
    "  4    the output directory cannot be created or written\n"
    "  5    grab: not one frame was written (every one failed or was dropped)\n"
    "  130  interrupted (Ctrl-C; grab and view also for SIGTERM); grab keeps and\n"
    "       finishes writing the frames so far; a second Ctrl-C stops at once,\n"
    "       leaving no partial file. Any other command ends within half a second\n"
    "  143  list or info terminated (SIGTERM)\n";

}  // namespace tevracam
