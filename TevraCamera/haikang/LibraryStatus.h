#pragma once

#include "TevraCamera.h"
#include "tevracamsdk/StatusCodes.h"

namespace tevra {

// A camera-library status as the interface reports it: the 32-bit code
// sign-extended, so 0x80000004 reads as -2147483644 and keeps its low 32 bits.
inline Status libraryStatus(int code) { return static_cast<Status>(code); }

// The low 32 bits of a status, as the log texts print it ("%#x", "%x").
inline unsigned low32(Status status) { return static_cast<unsigned>(status & 0xFFFFFFFF); }

}  // namespace tevra
