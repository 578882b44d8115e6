#include "LoopbackNamespace.h"

#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tevratest {
namespace {

bool onlyLoopback() { return networkInterfaces() == "lo"; }

std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Maps our own ids into a fresh user namespace, so files keep their owners.
bool mapOwnIds(uid_t uid, gid_t gid) {
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream uidMap("/proc/self/uid_map");
    uidMap << uid << ' ' << uid << " 1";
    uidMap.close();
    std::ofstream gidMap("/proc/self/gid_map");
    gidMap << gid << ' ' << gid << " 1";
    gidMap.close();
    return uidMap.good() && gidMap.good();
}

std::string bringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return systemError("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string problem;
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        problem = systemError("reading the flags of lo");
    } else if ((request.ifr_flags & IFF_UP) == 0) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) problem = systemError("bringing lo up");
    }
    ::close(fd);
    return problem;
}

}  // namespace

std::string networkInterfaces() {
    std::string names;
    if (struct if_nameindex* list = ::if_nameindex()) {
        for (auto* entry = list; entry->if_index != 0; ++entry) {
            if (!names.empty()) names += ',';
            names += entry->if_name;
        }
        if_freenameindex(list);
    }
    return names;
}

std::string dropRawSocketCapability() {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return systemError("capget");
    const unsigned word = CAP_NET_RAW / 32;
    const std::uint32_t bit = 1u << (CAP_NET_RAW % 32);
    data[word].effective &= ~bit;
    data[word].permitted &= ~bit;
    data[word].inheritable &= ~bit;
    if (::syscall(SYS_capset, &header, data) != 0) return systemError("capset");
    return {};
}

std::string enterLoopbackNamespace() {
    // A namespace of our own even when the current one has only loopback:
    // test processes that ctest runs side by side each start a simulator on
    // 127.0.0.1:3956 and must not discover one another's.
    std::string problem;
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNET) != 0) {
        problem = systemError("unshare(CLONE_NEWNET)");
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) {
            problem = mapOwnIds(uid, gid) ? "" : "cannot map ids into the new user namespace";
        } else {
            problem += "; " + systemError("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
        }
    }
    // Without a namespace of our own, a loopback-only one we were started in
    // will do (unshare -n sh -c 'ip link set lo up && exec ...').
    if (!onlyLoopback()) {
        return problem.empty() ? "the new network namespace has interfaces " + networkInterfaces()
                               : problem + "; this one has " + networkInterfaces();
    }
    return bringLoopbackUp();
}

}  // namespace tevratest
