#pragma once

// A seed file: the register and feature values a simulated camera starts
// with, one per line, applied in order.
//
//   # a comment: from '#' to the end of the line (also after a value)
//   0x0000A004=0x00000500        register: 32-bit big-endian (GigE Vision order)
//   0x20000/le32=1280            the same in another layout: u8, be16, le16,
//                                be32, le32, be64, le64
//   0x30000="Camera 7"           the text's bytes and a terminating zero
//   Width=1280                   a feature, set through the camera's own
//   PixelFormat=Mono8            description (enumerations by entry name,
//   TriggerSelector=FrameStart   booleans as true/false) so that the value
//   TriggerMode=On               lands in whatever registers the file says
//
// Numbers are decimal or 0x-prefixed hexadecimal; register values may be
// negative (two's complement in the chosen width). A feature line's value is
// handed to the description as written, surrounding blanks removed. Selected
// features take the selector's value of the lines before them.

#include <cstdint>
#include <string>
#include <vector>

namespace camsim {

struct SeedEntry {
    int line = 0;
    bool isRegister = false;
    // isRegister: the bytes to store at `address`
    std::uint64_t address = 0;
    std::vector<std::uint8_t> bytes;
    // otherwise: the feature and its value as text
    std::string feature;
    std::string value;
};

// False with "line N: reason" in `error` at the first line that is not one of
// the forms above.
bool parseSeed(const std::string& text, std::vector<SeedEntry>& entries, std::string& error);

// The same for a file; the error names the file.
bool readSeedFile(const std::string& path, std::vector<SeedEntry>& entries, std::string& error);

}  // namespace camsim
