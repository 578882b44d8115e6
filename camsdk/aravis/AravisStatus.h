#pragma once

// Every translation from Aravis's outcomes to the camera library's CAM_E_ codes:
// GErrors of its device, GenICam and stream layers, and the states of the
// buffers its streams hand back. Nothing else in the provider picks a code for
// an Aravis failure.

#include <arv.h>

#include <string>

namespace camsdk::aravis {

// The status for a GError (CAM_E_UNKNOWN for a null or unknown one).
int statusFromError(const GError* error);

// CAM_OK for ARV_BUFFER_STATUS_SUCCESS, otherwise the frame status.
int statusFromBuffer(ArvBufferStatus status);

// A short name of a buffer state, for log lines.
const char* bufferStatusName(ArvBufferStatus status);

// "<domain> <code>: <message>", for log lines; "(no error)" for null.
std::string describeError(const GError* error);

// statusFromError, after a log line saying what failed and why.
int loggedStatus(const char* what, const GError* error);

}  // namespace camsdk::aravis
