#pragma once

// GigE Vision discovery broadcasts on every network interface, so the programs
// that run it (the GigE Vision simulator tests and benchmark) first move the
// process into a private network namespace that holds only the loopback
// interface, and refuse to go on otherwise.

#include <string>

namespace tevratest {

// Puts the process in a network namespace of its own, whose only interface is
// `lo`, and brings `lo` up: a new one made with unshare(2) (as root, or in a
// new user namespace for an ordinary user), or, when none can be made, the
// current one if it already has only `lo` (`unshare -n sh -c 'ip link set lo
// up && exec ...'`). Call it first thing in main, while the process has one
// thread. Returns "" on success, otherwise why no such namespace could be had.
std::string enterLoopbackNamespace();

// Gives up CAP_NET_RAW for good, so that Aravis cannot open its packet socket
// and streams through ordinary UDP sockets, as it does for an ordinary user.
// Returns "" on success, otherwise why not.
std::string dropRawSocketCapability();

// The names of the network interfaces this process sees, comma-separated.
std::string networkInterfaces();

}  // namespace tevratest
