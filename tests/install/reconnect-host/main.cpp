// A host of the installed host support, as the README shows it: a reconnecting
// camera by serial, one free-running frame, and a status named as hosts name it.
#include <cstdio>

#include <tevrahost/ReconnectingCamera.h>
#include <tevrahost/StatusText.h>

int main() {
    tevra::ReconnectingCamera camera(TevraCamera::createInstance(HaiKang), "HOST-1");
    if (const Status status = camera.open(); status != TevraCamera::OK) {
        std::printf("open: %s\n", tevra::statusText(status).c_str());
        return 1;
    }
    cv::Mat image;
    if (camera.setTriggerMode(TevraCamera::TRIGGER_MODE_OFF) != TevraCamera::OK ||
        camera.startGrabbing() != TevraCamera::OK || camera.grab(image) != TevraCamera::OK) {
        return 2;
    }
    std::printf("%s %dx%d reconnects %llu, %s\n", camera.serial().c_str(), image.cols, image.rows,
                static_cast<unsigned long long>(camera.reconnects()),
                tevra::statusText(TevraCamera::DEVICE_LOST).c_str());
    return camera.close() == TevraCamera::OK ? 0 : 3;
}
