#include "TevraCamera.h"

#include "haikang/CameraHaiKangImp.h"

TevraCamera::TevraCamera() = default;
TevraCamera::TevraCamera(const TevraCamera&) = default;
TevraCamera& TevraCamera::operator=(const TevraCamera&) = default;
TevraCamera::~TevraCamera() = default;

std::shared_ptr<TevraCamera> TevraCamera::createInstance(E_CameraType type) {
    switch (type) {
        case HaiKang: return std::make_shared<tevra::CameraHaiKangImp>();
    }
    return nullptr;
}
