#include "CameraError.h"

#include <cinttypes>
#include <cstdio>

#include <pybind11/eval.h>

namespace py = pybind11;

namespace tevrapy {
namespace {

struct NamedStatus {
    const char* name;
    Status value;
};

// The interface's own statuses, by the names TevraCamera.h gives them.
constexpr NamedStatus kNamedStatuses[] = {
    {"OK", TevraCamera::OK},
    {"NOT_FOUND", TevraCamera::NOT_FOUND},
    {"OPEN_FAILED", TevraCamera::OPEN_FAILED},
    {"FRAME_UNCONVERTIBLE", TevraCamera::FRAME_UNCONVERTIBLE},
    {"NO_DEVICE", TevraCamera::NO_DEVICE},
    {"NO_HANDLE", TevraCamera::NO_HANDLE},
};

// The class lives in Python so that it is an ordinary exception: picklable,
// constructible by a user, with .status and .message.
constexpr const char* kCameraErrorSource = R"(
class CameraError(Exception):
    """A camera operation failed.

    status is the interface's status (a negative int: one of the constants of
    this module, or a camera-library code with its high bit set, sign-extended).
    """

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status
        self.message = message

    def __reduce__(self):
        return (type(self), (self.status, self.message))
)";

}  // namespace

std::string describeStatus(Status status) {
    for (const NamedStatus& named : kNamedStatuses) {
        if (named.value == status) return std::string(named.name) + " (" + std::to_string(status) + ")";
    }
    char text[96];
    std::snprintf(text, sizeof text, "camera library code 0x%08" PRIX32 " (%" PRId64 ")",
                  static_cast<std::uint32_t>(status), status);
    return text;
}

CameraFailure::CameraFailure(Status status, const std::string& operation)
    : std::runtime_error(operation + " failed: " + describeStatus(status)), failedStatus(status) {}

CameraFailure::CameraFailure(Status status, const std::string& operation, const std::string& detail)
    : std::runtime_error(operation + " failed: " + describeStatus(status) + ": " + detail), failedStatus(status) {}

void check(Status status, const std::string& operation) {
    if (status != TevraCamera::OK) throw CameraFailure(status, operation);
}

void registerCameraError(py::module_& module) {
    py::exec(kCameraErrorSource, module.attr("__dict__"));
    py::object errorClass = module.attr("CameraError");
    errorClass.attr("__module__") = module.attr("__name__");
    for (const NamedStatus& named : kNamedStatuses) module.attr(named.name) = named.value;

    // The translator outlives no interpreter: the class is kept in a static
    // handle that is never released (the module is never unloaded).
    static py::handle cameraError = errorClass.release();
    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const CameraFailure& error) {
            py::object instance = py::reinterpret_borrow<py::object>(cameraError)(error.status(), error.what());
            PyErr_SetObject(cameraError.ptr(), instance.ptr());
        }
    });
}

}  // namespace tevrapy
