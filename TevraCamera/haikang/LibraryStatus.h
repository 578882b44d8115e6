#pragma once

#include "TevraCamera.h"

namespace tevra {

// A camera-library status as the interface reports it: the 32-bit code
// sign-extended, so 0x80000004 reads as -2147483644 and keeps its low 32 bits.
inline Status libraryStatus(int code) { return static_cast<Status>(code); }

// A failure code of the camera library: high bit set, in the library's block of
// codes (0x8000xxxx). Any other negative value is a broken library's answer.
inline bool isLibraryCode(int code) { return (static_cast<unsigned>(code) & 0xFFFF0000u) == 0x80000000u; }

// The low 32 bits of a status, as the log texts print it ("%#x", "%x").
inline unsigned low32(Status status) { return static_cast<unsigned>(status & 0xFFFFFFFF); }

// The status as a signed 32-bit decimal, as the log texts print it ("%d").
inline int signed32(Status status) { return static_cast<int>(low32(status)); }

}  // namespace tevra
