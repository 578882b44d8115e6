#include "CameraError.h"

#include <pybind11/eval.h>
#include <tevrahost/StatusText.h>

namespace py = pybind11;

namespace tevrapy {
namespace {

// The statuses TevraCamera.h names, exposed under the names it gives them.
constexpr Status kNamedStatuses[] = {
    TevraCamera::OK,        TevraCamera::NOT_FOUND, TevraCamera::OPEN_FAILED, TevraCamera::FRAME_UNCONVERTIBLE,
    TevraCamera::NO_DEVICE, TevraCamera::NO_HANDLE, TevraCamera::TIMEOUT,     TevraCamera::DEVICE_LOST,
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

CameraFailure::CameraFailure(Status status, const std::string& operation)
    : std::runtime_error(operation + " failed: " + tevra::statusDescription(status)), failedStatus(status) {}

CameraFailure::CameraFailure(Status status, const std::string& operation, const std::string& detail)
    : std::runtime_error(operation + " failed: " + tevra::statusDescription(status) + (detail.empty() ? "" : ": ") +
                         detail),
      failedStatus(status) {}

void check(Status status, const std::string& operation) {
    if (status != TevraCamera::OK) throw CameraFailure(status, operation);
}

void registerCameraError(py::module_& module) {
    py::exec(kCameraErrorSource, module.attr("__dict__"));
    py::object errorClass = module.attr("CameraError");
    errorClass.attr("__module__") = module.attr("__name__");
    for (const Status status : kNamedStatuses) module.attr(TevraCamera::statusName(status)) = status;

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
