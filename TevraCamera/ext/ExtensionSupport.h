#pragma once

// What the extensions' functions share: the camera object behind the
// interface, statuses, and the refusal sentence kept in the camera object.

#include <string>

#include "TevraCameraExtensions.h"
#include "haikang/CameraHaiKangImp.h"

namespace tevra::ext {

// The camera object of this library behind `camera`, or null for any other.
inline CameraHaiKangImp* ours(TevraCamera& camera) { return dynamic_cast<CameraHaiKangImp*>(&camera); }
inline const CameraHaiKangImp* ours(const TevraCamera& camera) {
    return dynamic_cast<const CameraHaiKangImp*>(&camera);
}

// What a refusal of the camera library says in a sentence's tail ("not
// writable now", "no feature of that name").
std::string reasonOf(int status);

// Keeps `sentence` as the camera's last refusal and returns `status` as the
// interface reports it.
Status refuse(CameraHaiKangImp& camera, int status, std::string sentence);

}  // namespace tevra::ext
