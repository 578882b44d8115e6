#include "Usb3Simulator.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "UsbWire.h"
#include "WireIo.h"

namespace tevratest {
namespace wire = camsim::usb3wire;

std::string zooPath(const std::string& fileName) { return std::string(TEVRA_ZOO_DIR) + "/" + fileName; }

Usb3Simulator::~Usb3Simulator() { stop(); }

bool Usb3Simulator::startZoo(const std::string& name, const std::string& serial,
                             const std::vector<std::string>& extraSeedLines,
                             const std::vector<std::string>& extraArguments) {
    return start(zooPath(name + ".xml"), zooPath(name + ".seed"), serial, extraSeedLines, extraArguments);
}

bool Usb3Simulator::start(const std::string& description, const std::string& seed, const std::string& serial,
                          const std::vector<std::string>& extraSeedLines,
                          const std::vector<std::string>& extraArguments) {
    char pattern[] = "/tmp/tevra-usb3-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problem = std::string("mkdtemp: ") + std::strerror(errno);
        return false;
    }
    directory = pattern;
    path = directory + "/camera.sock";
    std::vector<std::string> args = {TEVRA_CAMSIM_PROGRAM, "--usb3", "--socket", path, "--serial", serial};
    std::string seedPath = seed;
    if (!extraSeedLines.empty()) {
        seedPath = directory + "/camera.seed";
        std::ifstream original(seed);
        std::ofstream combined(seedPath);
        combined << original.rdbuf() << "\n";
        for (const std::string& line : extraSeedLines) combined << line << "\n";
        if (!combined) {
            problem = "cannot write " + seedPath;
            return false;
        }
    }
    if (!seedPath.empty()) {
        args.push_back("--seed");
        args.push_back(seedPath);
    }
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    args.push_back(description);
    if (!process.startUntilLine(args, "ready", std::chrono::seconds(20))) {
        problem = process.error();
        stop();
        return false;
    }
    return true;
}

void Usb3Simulator::stop() {
    process.stop(SIGTERM, std::chrono::seconds(5));
    if (!path.empty()) unlink(path.c_str());
    if (!directory.empty()) {
        unlink((directory + "/camera.seed").c_str());
        rmdir(directory.c_str());
    }
    path.clear();
    directory.clear();
}

bool Usb3Simulator::admin(unsigned op, unsigned long long arg) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path - 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    wire::Message hello;
    hello.op = static_cast<std::uint32_t>(wire::Op::Hello);
    hello.arg0 = static_cast<std::uint64_t>(wire::Kind::Admin);
    wire::Message request;
    request.op = op;
    request.arg0 = arg;
    wire::Message reply;
    ok = ok && wire::sendMessage(fd, hello) && wire::sendMessage(fd, request) && wire::readHeader(fd, reply) &&
         reply.status == static_cast<std::uint32_t>(wire::Status::Ok);
    close(fd);
    if (!ok) problem = "the simulator's admin connection failed";
    return ok;
}

bool Usb3Simulator::unplug() { return admin(static_cast<unsigned>(wire::Op::Unplug), 0); }

bool Usb3Simulator::plug() { return admin(static_cast<unsigned>(wire::Op::Plug), 0); }

bool Usb3Simulator::setResponseDelay(std::chrono::milliseconds delay) {
    return admin(static_cast<unsigned>(wire::Op::ResponseDelay), static_cast<unsigned long long>(delay.count()));
}

void exposeSimulators(const std::vector<const Usb3Simulator*>& simulators) {
    std::string paths;
    for (const Usb3Simulator* simulator : simulators) {
        if (!paths.empty()) paths += ":";
        paths += simulator->socketPath();
    }
    setenv("TEVRA_CAMSIM_SOCKETS", paths.c_str(), 1);
}

}  // namespace tevratest
