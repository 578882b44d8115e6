#pragma once

// The size a GigE Vision camera's first description URL announces, read
// before Aravis opens the camera: Aravis allocates a buffer of that size for
// the download and aborts the process when it cannot, so a camera that
// announces terabytes would end the host. Only "Local:" URLs (the file in the
// camera's own memory) give a size; others are left to Aravis.

#include <cstdint>
#include <optional>
#include <string>

namespace camsdk::aravis {

class GvcpProbe;

// The length field of "Local:name;address;length" (hexadecimal, optionally
// followed by "?SchemaVersion=..."); nullopt for another scheme or a URL
// that does not parse.
std::optional<std::uint64_t> localDescriptionSize(const std::string& url);

// The first URL register's text, up to its first NUL; nullopt when the camera
// does not answer every read.
std::optional<std::string> readFirstUrl(GvcpProbe& probe, unsigned timeoutMs);

}  // namespace camsdk::aravis
