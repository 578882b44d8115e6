// setFakeCameraRate (Processes.h) through Aravis, apart from the rest of the
// child-process helpers so that only the programs that use it load Aravis.

#include <arv.h>

#include "Processes.h"

namespace tevratest {

bool setFakeCameraRate(double framesPerSecond) {
    GError* error = nullptr;
    ArvCamera* camera = arv_camera_new("127.0.0.1", &error);
    if (camera == nullptr) {
        g_clear_error(&error);
        return false;
    }
    arv_camera_set_frame_rate(camera, framesPerSecond, &error);
    const bool set = error == nullptr;
    g_clear_error(&error);
    g_object_unref(camera);
    return set;
}

}  // namespace tevratest
