#pragma once

// Releases the Aravis objects of a lost camera on a thread of its own.
//
// Finalizing an Aravis stream or device talks to the camera: the stream
// clears its channel register, the device leaves control, and the device's
// heartbeat thread may be in the middle of its retries. On a camera that died,
// each of those waits out Aravis's retries (seconds), so the caller would wait
// for nothing. The objects are handed over here instead, and released in the
// order given, while the caller goes on.

#include <glib-object.h>

#include <vector>

namespace camsdk::aravis {

// Takes over one reference to each object and drops them in order, later, on
// the release thread (started on first use; it lives as long as the process).
void releaseInBackground(std::vector<GObject*> objects);

}  // namespace camsdk::aravis
