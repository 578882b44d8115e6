#pragma once

// What Camera(serial, reconnect=..., reconnect_timeout=..., reconnect_interval=...)
// asks of the reconnecting camera (hostsupport/), and where its lost and
// back lines go: the "tevracamera" logger of Python's logging module, as
// warnings, so that an unconfigured program still shows them on stderr.

#include <tevrahost/ReconnectingCamera.h>

namespace tevrapy {

// Seconds as given from Python; a time-out of 0 or less waits for ever.
tevra::ReconnectOptions reconnectOptions(bool reconnect, double timeoutSeconds, double intervalSeconds);

// Raises the exception a signal handler left while a grab waited for the
// camera (KeyboardInterrupt for Ctrl-C), if any. Call with the GIL held.
void raisePendingPythonError();

}  // namespace tevrapy
