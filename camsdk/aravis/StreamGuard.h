#pragma once

// What a stream needs to know before it starts so that it can refuse what
// the camera did not send: the payload size (read as 64 bits and bounded
// before any buffer is allocated), the frame the camera was set to, and for
// GigE Vision the kernel filter on the stream socket (StreamFilter.h).
//
// The filter admits the stream source port that the camera reports (SCSP).
// A camera that does not report it (the register reads 0 or is refused) is
// asked, just before its acquisition starts, for a test packet on its stream
// channel sent to a fresh port of ours: the packet leaves from the stream's
// own port, at a moment and to a port that a stranger cannot know, so its
// source port is the stream's. A camera with neither is streamed from any
// port of its address, said in a warning.
//
// GigE Vision streams use Aravis's UDP socket, never its packet socket
// (ARV_GV_STREAM_OPTION_PACKET_SOCKET_DISABLED): the filter goes on that one
// socket, so root and ordinary users get the same rules. On the loopback
// benchmark the packet socket brought no rate (docs/performance.md).

#include <arv.h>

#include <cstdint>

#include "FrameCheck.h"

namespace camsdk::aravis {

// The camera's PayloadSize, read as 64 bits; CAM_OK, or why it cannot be
// streamed (logged): unreadable, zero, or above `limit`.
int readPayloadBytes(ArvCamera* camera, std::uint64_t limit, std::uint64_t& bytes);

// Width, Height and PixelFormat as the camera reports them now; a field it
// cannot report is left 0 (not checked).
ExpectedFrame readExpectedFrame(ArvCamera* camera);

// Before the stream of a GigE Vision camera is created: UDP socket only.
void prepareGigEStream(ArvCamera* camera);

// The stream's own UDP socket, found among this process's descriptors by its
// local port; -1 when none.
int streamSocket(ArvGvStream* stream);

// Attaches the kernel filter to the GigE Vision `stream` of `camera` for
// `payloadBytes`; false (logged) when it cannot, in which case the stream
// must not run.
bool filterGigEStream(ArvCamera* camera, ArvGvStream* stream, std::uint64_t payloadBytes);

}  // namespace camsdk::aravis
