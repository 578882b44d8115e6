// lastOpenFailure (TevraCameraExtensions.h): the camera library's refusal of
// the last open, told as one of the causes a host can act on.

#include "TevraCameraExtensions.h"
#include "haikang/CameraHaiKangImp.h"

namespace tevra {
namespace {

OpenFailure causeOf(int refusal) {
    switch (refusal) {
        case CAM_OK: return OpenFailure::None;
        case CAM_E_ACCESS_DENIED: return OpenFailure::HeldElsewhere;
        case CAM_E_BAD_DESCRIPTION: return OpenFailure::BrokenDescription;
        case CAM_E_CALL_ORDER: return OpenFailure::AlreadyOpen;
        case CAM_E_NO_DEVICE:
        case CAM_E_DEVICE_LOST:
        case CAM_E_TIMEOUT:
        case CAM_E_TRANSPORT: return OpenFailure::NotReachable;
        default: return OpenFailure::RefusedByCamera;
    }
}

}  // namespace

OpenFailure lastOpenFailure(const TevraCamera& camera) {
    const auto* ours = dynamic_cast<const CameraHaiKangImp*>(&camera);
    return ours != nullptr ? causeOf(ours->openRefusal()) : OpenFailure::None;
}

}  // namespace tevra
