#pragma once

// The camera's PayloadSize as its own description computes it, for the
// streaming interface's required payload size (SIRM): a USB3 Vision host sizes
// its transfers from that register before the first frame, so the front end
// must know the value without producing one.
//
// The description is evaluated with Aravis's GenICam parser over the model's
// register memory, read-only (reads only, never writes).

#include <cstdint>
#include <memory>
#include <mutex>

#include "model/CameraModel.h"

namespace camsim::usb3 {

class PayloadSize {
public:
    explicit PayloadSize(const CameraModel& model);
    ~PayloadSize();
    PayloadSize(const PayloadSize&) = delete;
    PayloadSize& operator=(const PayloadSize&) = delete;

    // 0 when the description has no PayloadSize or it cannot be evaluated.
    std::uint64_t current();

private:
    struct Evaluator;
    std::mutex mutex;
    std::unique_ptr<Evaluator> evaluator;
};

}  // namespace camsim::usb3
