#include "Usb3FrontEnd.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "U3vBootstrap.h"
#include "Usb3Device.h"
#include "Usb3Server.h"
#include "model/CameraModel.h"

namespace camsim::usb3 {

int runUsb3Camera(const Usb3Options& options) {
    // Every thread started from here on leaves SIGINT and SIGTERM to the
    // waiter below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CameraOptions cameraOptions;
    cameraOptions.descriptionPath = options.descriptionPath;
    cameraOptions.seedPath = options.seedPath;
    cameraOptions.serial = options.serial;
    BootstrapLayout layout;
    cameraOptions.beforeSeed = [&layout, &options](CameraModel& model) {
        layout = installBootstrap(model, options.manifestSize);
    };
    std::string error;
    std::unique_ptr<CameraModel> model = CameraModel::load(cameraOptions, error);
    if (!model) {
        std::fprintf(stderr, "tevra-camsim: %s\n", error.c_str());
        return 1;
    }
    followSeededSbrm(*model, layout);

    Usb3Device device(*model, layout);
    Usb3Server server(device);
    if (!server.listen(options.socketPath, error)) {
        std::fprintf(stderr, "tevra-camsim: %s\n", error.c_str());
        return 1;
    }
    if (options.onLoaded && !options.onLoaded(*model)) return 1;
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    server.run();
    // Ends the waiter when the server stopped for another reason.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}

}  // namespace camsim::usb3
