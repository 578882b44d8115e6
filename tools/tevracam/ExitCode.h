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
constexpr int kExitGaveUp = 5;           // grab: frames kept failing before --count of them were written
constexpr int kExitWriteFailed = 6;      // grab: a frame file could not be written; the run stopped there
constexpr int kExitEarlierFrames = 7;    // grab: the directory holds this camera's frames (no --overwrite)
constexpr int kExitSettingsRefused = 8;  // settings load: the camera refused some of the file's values
constexpr int kExitInterrupted = 130;    // stopped by Ctrl-C (128 + SIGINT)

constexpr const char* kExitCodeHelp =
    "Exit codes:\n"
    "  0    success (grab: all --count frames written; frames that failed or were\n"
    "       dropped were fetched again and are counted; view: closed with q or by\n"
    "       closing the window)\n"
    "  1    no camera found (list), or no camera with the given serial\n"
    "  2    bad arguments; view: no display (DISPLAY unset or unreachable)\n"
    "  3    the camera refused: open, a setting, or the start of grabbing; get\n"
    "       and set: a feature (set stops there; the line names the value and\n"
    "       what the camera allows)\n"
    "  4    the output directory cannot be created or written; settings: the file\n"
    "       cannot be written, read, or is not Name<TAB>Value lines\n"
    "  5    grab gave up before --count frames were written: --max-failures fetches\n"
    "       failed in a row, or the camera was lost without --reconnect\n"
    "  6    grab: a frame file could not be written (no space, I/O error, read-only\n"
    "       file system, no permission): the run stopped at once; the files written\n"
    "       before are whole, no partial file is left\n"
    "  7    grab: the output directory holds frames of this camera from an earlier\n"
    "       run (give --overwrite to replace them, or another --out)\n"
    "  8    settings load: the camera refused some of the file's values (each one\n"
    "       named on stderr); the others were loaded\n"
    "  130  interrupted (Ctrl-C; grab and view also for SIGTERM); grab keeps and\n"
    "       finishes writing the frames so far; a second Ctrl-C stops at once,\n"
    "       leaving no partial file. Any other command ends within half a second\n"
    "  143  list or info terminated (SIGTERM)\n";

}  // namespace tevracam
