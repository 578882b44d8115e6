#pragma once

// The messages between the test libusb (libusb/) and a simulated USB3 Vision
// camera (tevra-camsim --usb3), over the camera's Unix stream socket.
//
// Every message is a Message header, then `length` bytes. The host side sends
// requests and reads exactly one reply to each, in order, on one connection;
// the only exception is Cancel, which the host may send while a BulkIn waits
// and which gets no reply of its own (the waiting BulkIn answers Cancelled).
//
// A connection starts with a Hello naming what it is for:
// - Describe: the device's descriptors (reply payload, see DescriptorSet), then
//   the connection ends;
// - Control: one opened device handle: claims, control transfers, the control
//   endpoint's bulk transfers;
// - Data: the stream endpoint of the Control connection whose token the Hello
//   carries (arg0), so that a stream read waiting for a frame never holds up a
//   register access;
// - Admin: unplug and plug commands (what a test does to the cable), and a
//   slower control channel.
// A device that is unplugged answers every Hello but Admin with NoDevice and
// closes every host connection, which the host reads as the device gone.

#include <cstdint>

namespace camsim::usb3wire {

constexpr std::uint32_t kMagic = 0x55534233;  // "3BSU": catches a stray peer early

enum class Op : std::uint32_t {
    Hello = 1,
    Describe = 2,
    Claim = 3,            // arg0 interface number
    Release = 4,          // arg0 interface number
    ControlTransfer = 5,  // arg0 setup packet (8 bytes, little-endian as on the bus), arg1 timeout ms; OUT data follows
    BulkOut = 6,          // arg0 endpoint address, arg1 timeout ms; data follows
    BulkIn = 7,           // arg0 endpoint address, arg1 timeout ms (0: none); length field asks for so many bytes
    ClearHalt = 8,        // arg0 endpoint address
    Cancel = 9,           // Data connection only: ends the waiting BulkIn
    Unplug = 10,          // Admin
    Plug = 11,            // Admin
    ResponseDelay = 12,   // Admin: arg0 ms that each later command takes, announced by a pending acknowledge
};

enum class Kind : std::uint32_t { Describe = 1, Control = 2, Data = 3, Admin = 4 };

// Reply statuses, each the host's libusb outcome.
enum class Status : std::uint32_t {
    Ok = 0,
    NoDevice = 1,   // unplugged, or another plug-in of the device
    Busy = 2,       // the interface is claimed by another handle
    Timeout = 3,    // a bulk or control transfer's time-out passed (partial data may come with it)
    Stall = 4,      // the endpoint is halted, or the request is not supported (control)
    Cancelled = 5,  // a Cancel ended the BulkIn
    Invalid = 6,    // a malformed request or an unknown endpoint
};

#pragma pack(push, 1)
struct Message {
    std::uint32_t magic = kMagic;
    std::uint32_t op = 0;
    std::uint32_t status = 0;
    std::uint32_t length = 0;  // bytes after the header (BulkIn request: bytes asked for)
    std::uint64_t arg0 = 0;
    std::uint64_t arg1 = 0;
};
#pragma pack(pop)
static_assert(sizeof(Message) == 32, "wire header is 32 bytes");

// Hello replies carry, in arg0, the device's plug-in number (a new one at each
// plug-in, so that the host tells a device plugged back in from the old one)
// and, for Control, in arg1 the token a Data connection names.

// The Describe reply's payload: the device descriptor (18 bytes), then the
// whole configuration descriptor (its wTotalLength bytes), as the device
// answers GET_DESCRIPTOR. String descriptors are read by control transfers.

// Largest payload either side accepts in one message: a stream transfer of
// Aravis's (1 MiB) and then some; anything larger is a broken peer.
constexpr std::uint32_t kMaxPayload = 64u << 20;

}  // namespace camsim::usb3wire
