// A host of the installed library: list the cameras, open the first, grab one frame.
#include <TevraCamera.h>
#include <cstdio>

int main() {
    auto camera = TevraCamera::createInstance(HaiKang);
    std::vector<std::string> serials;
    if (!camera || camera->enumerateDevices(serials) != 0 || camera->open(serials[0].c_str()) != 0) return 1;
    cv::Mat image;
    if (camera->startGrabbing() != 0 || camera->grabImage(image) != 0) return 2;
    std::printf("%s %dx%d channels %d\n", serials[0].c_str(), image.cols, image.rows, image.channels());
    return camera->close() == 0 ? 0 : 3;
}
