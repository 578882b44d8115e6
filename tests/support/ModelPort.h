#pragma once

// The host's side of a camera model in the test's own process: register
// accesses go straight to the model, no transport between (for Aravis's
// GenICam parser over camsim::newPortDevice). Header only: for the suites
// that link the simulator's model.

#include <cstddef>
#include <cstdint>

#include "CameraModel.h"
#include "PortDevice.h"

namespace tevratest {

class ModelPort final : public camsim::RegisterPort {
public:
    explicit ModelPort(camsim::CameraModel& model) : camera(model) {}
    void readPort(std::uint64_t address, void* out, std::size_t length) override { camera.read(address, out, length); }
    void writePort(std::uint64_t address, const void* data, std::size_t length) override {
        camera.write(address, data, length);
    }

private:
    camsim::CameraModel& camera;
};

}  // namespace tevratest
