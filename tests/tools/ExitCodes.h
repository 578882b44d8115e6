#pragma once

// tevracam's exit codes as its --help documents them, written out here once
// for every test of the tool: a test holds the tool to the documented number,
// not to whatever the tool's own constant says.

namespace tevratest {

constexpr int kExitSuccess = 0;
constexpr int kExitNotFound = 1;         // no camera at all, or none with the serial
constexpr int kExitUsage = 2;            // bad arguments
constexpr int kExitNoDisplay = 2;        // view: no display to open a window on
constexpr int kExitCameraFailed = 3;     // open, a setting or the start of grabbing refused
constexpr int kExitOutputFailed = 4;     // an output directory or a settings file cannot be used
constexpr int kExitGaveUp = 5;           // grab: frames kept failing before the count was written
constexpr int kExitWriteFailed = 6;      // grab: a frame file could not be written
constexpr int kExitEarlierFrames = 7;    // grab: the directory holds this camera's frames
constexpr int kExitSettingsRefused = 8;  // settings load: the camera refused some values
constexpr int kExitInterrupted = 130;    // stopped by Ctrl-C (128 + SIGINT)

}  // namespace tevratest
