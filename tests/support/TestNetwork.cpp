#include "TestNetwork.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "LoopbackNamespace.h"

namespace tevratest {

void chooseProvider(Provider provider) {
    const char* names = provider == Provider::Sim            ? "sim"
                        : provider == Provider::AravisAndSim ? "aravis,sim"
                                                             : "aravis";
    setenv("TEVRA_PROVIDERS", names, 1);
    if (provider == Provider::AravisFake) {
        setenv("TEVRA_ARAVIS_FAKE", "1", 1);
    } else {
        unsetenv("TEVRA_ARAVIS_FAKE");
    }
}

std::string enterLoopbackNetwork(Provider provider) {
    chooseProvider(provider);
    const std::string problem = enterLoopbackNamespace();
    return problem.empty() ? problem : "no loopback-only network namespace: " + problem;
}

bool enterLoopbackNetworkOrSay(Provider provider, const char* program) {
    const std::string problem = enterLoopbackNetwork(provider);
    if (problem.empty()) return true;
    std::fprintf(stderr, "%s: %s; not run\n", program, problem.c_str());
    return false;
}

int boundUdpSocket(std::uint32_t address, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) return fd;
    ::close(fd);
    return -1;
}

}  // namespace tevratest
