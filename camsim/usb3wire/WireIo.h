#pragma once

// Blocking reads and writes of whole wire messages (UsbWire.h) on a stream
// socket, shared by the simulator and the test libusb.

#include <cstddef>
#include <cstdint>

#include "UsbWire.h"

namespace camsim::usb3wire {

// Writes the header and then `length` bytes of `payload` (header.length is set
// from it). False when the peer is gone.
bool sendMessage(int fd, Message header, const void* payload = nullptr, std::size_t length = 0);

// The same with the payload in two pieces (a header of the caller's and a
// slice of a frame), written without copying them together.
bool sendMessage2(int fd, Message header, const void* first, std::size_t firstLength, const void* second,
                  std::size_t secondLength);

// Writes the header alone, its length field as given (a BulkIn request asks
// for that many bytes).
bool sendHeader(int fd, Message header);

// Reads exactly `length` bytes; false on end of stream or error.
bool readExact(int fd, void* out, std::size_t length);

// Reads a header and checks its magic and length; false for a broken peer.
bool readHeader(int fd, Message& header);

// Reads and throws away `length` bytes.
bool skipBytes(int fd, std::size_t length);

}  // namespace camsim::usb3wire
