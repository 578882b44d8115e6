#include "ReconnectOptions.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace tevrapy {
namespace {

std::chrono::milliseconds milliseconds(double seconds) {
    // Beyond a year is for ever in practice, and stays inside the clock's range.
    constexpr double kLongest = 365.0 * 24 * 3600;
    if (!std::isfinite(seconds) || seconds <= 0) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(std::min(seconds, kLongest) * 1000)));
}

}  // namespace

tevra::ReconnectOptions reconnectOptions(bool reconnect, double timeoutSeconds, double intervalSeconds) {
    tevra::ReconnectOptions options;
    options.reconnectOnLoss = reconnect;
    options.timeout = milliseconds(timeoutSeconds);
    options.listInterval = milliseconds(intervalSeconds);
    // Called inside a grab, which runs without the GIL.
    options.onEvent = [](tevra::ReconnectEvent, const std::string& line) {
        py::gil_scoped_acquire held;
        try {
            py::module_::import("logging").attr("getLogger")("tevracamera").attr("warning")(line);
        } catch (py::error_already_set& error) {
            error.discard_as_unraisable("tevracamera reconnect log");
        }
    };
    return options;
}

}  // namespace tevrapy
