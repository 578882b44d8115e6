// tevra-camsim: one simulated camera per process, serving a real camera's own
// GenICam description over a transport, so that a host's camera library runs
// its real code against it. The options are parsed here; each transport is a
// front end function of its own.

#include "gige/GigEFrontEnd.h"
#include "io/IoChannel.h"
#include "usb3/Usb3FrontEnd.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace {

struct Options {
    std::string gigeAddress;
    bool usb3 = false;
    std::string socketPath;
    std::string descriptionPath;
    std::string seedPath;
    std::string serial;
    double loss = 0;
    std::uint64_t lossSeed = 1;
    unsigned stallMs = 0;
    bool noResend = false;
    std::string droppedFramesPath;
    std::uint16_t firstBlockId = 1;
    std::string ioSocket;
    bool noTestPacket = false;
    std::uint16_t hiddenSourcePort = 0;
    std::uint64_t manifestSize = 0;
    bool manifestSizeGiven = false;
};

// Starts the I/O channel the options name; it lives as long as the process.
bool startIo(const Options& options, camsim::CameraModel& model) {
    if (options.ioSocket.empty()) return true;
    std::string error;
    auto channel = camsim::io::IoChannel::open(options.ioSocket, model, error);
    if (!channel) {
        std::fprintf(stderr, "tevra-camsim: %s\n", error.c_str());
        return false;
    }
    channel.release();  // its threads run until the process ends
    return true;
}

int runGigE(const Options& options) {
    if (options.serial.size() > 15) {
        std::fprintf(stderr, "tevra-camsim: --serial: GigE Vision's serial field holds at most 15 characters\n");
        return 2;
    }
    camsim::gige::GigEOptions gige;
    gige.address = options.gigeAddress;
    gige.descriptionPath = options.descriptionPath;
    gige.seedPath = options.seedPath;
    gige.serial = options.serial;
    gige.loss.fraction = options.loss;
    gige.loss.seed = options.lossSeed;
    gige.loss.stallMs = options.stallMs;
    gige.resend = !options.noResend;
    gige.onLoaded = [&options](camsim::CameraModel& model) { return startIo(options, model); };
    gige.loss.droppedFramesPath = options.droppedFramesPath;
    gige.firstBlockId = options.firstBlockId;
    gige.testPackets = !options.noTestPacket;
    gige.hiddenSourcePort = options.hiddenSourcePort;
    return camsim::gige::runGigECamera(gige);
}

int runUsb3(const Options& options) {
    camsim::usb3::Usb3Options usb3;
    usb3.socketPath = options.socketPath;
    usb3.descriptionPath = options.descriptionPath;
    usb3.seedPath = options.seedPath;
    usb3.serial = options.serial;
    usb3.onLoaded = [&options](camsim::CameraModel& model) { return startIo(options, model); };
    if (options.manifestSizeGiven) usb3.manifestSize = options.manifestSize;
    return camsim::usb3::runUsb3Camera(usb3);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "tevra-camsim: a GigE Vision camera simulator that serves a camera's own GenICam description.\n"
        "It loads FILE (GenICam XML, or a zip holding it) over sparse register memory, learns from the\n"
        "description where Width, Height, PixelFormat, PayloadSize, AcquisitionStart/Stop, the frame-start\n"
        "trigger, ExposureTime and AcquisitionFrameRate live, and streams frames of the simulated cameras'\n"
        "test patterns at the rate the settings ask (one per TriggerSoftware when triggered).\n"
        "Prints 'ready' once it answers discovery; runs until ended (SIGTERM, SIGKILL).\n"
        "GigE Vision discovery broadcasts: run it only in a loopback-only network namespace, e.g.\n"
        "  unshare -n sh -c 'ip link set lo up; tevra-camsim --gige 127.0.0.2 camera.xml'\n"
        "With --usb3 --socket PATH it is a USB3 Vision camera instead, on a Unix socket that the test libusb\n"
        "(<prefix>/lib/tevra-camsim/libusb-1.0.so.0) reaches: run a host with\n"
        "  LD_LIBRARY_PATH=<prefix>/lib/tevra-camsim TEVRA_CAMSIM_SOCKETS=PATH[:PATH...] host\n"
        "With --io SOCKET it also listens on a Unix socket for its input lines, one command a line, each\n"
        "answered 'ok' or 'error: ...':\n"
        "  pulse LINE [WIDTH_US]   the line high, then low WIDTH_US later (default 1000)\n"
        "  set LINE high|low       holds the line's level\n"
        "  train LINE RATE COUNT   COUNT pulses at RATE per second\n"
        "  stats                   'ok SERIAL triggers=N missed=M acquiring=0|1' per camera, '; ' between\n"
        "LINE is line0 .. line15. Simulators given the same SOCKET share one channel: the first listens,\n"
        "the others join, and one command fires them all at one instant (e.g. one pulse, four cameras).\n"
        "A line fires what the description's TriggerSelector, TriggerSource, TriggerActivation,\n"
        "TriggerDelay, LineMode and LineInverter say; a pulse while the camera is busy is counted missed.",
        "tevra-camsim"};
    Options options;
    app.add_option("FILE", options.descriptionPath, "the camera's GenICam description (.xml or .zip)")
        ->required()
        ->check(CLI::ExistingFile);
    // One transport per process: each front end adds its option here and its
    // branch below.
    auto* gige = app.add_option("--gige", options.gigeAddress,
                                "serve GigE Vision on UDP port 3956 of this IPv4 address (e.g. 127.0.0.2)");
    auto* usb3 = app.add_flag("--usb3", options.usb3, "serve USB3 Vision on the Unix socket --socket names");
    auto* socket = app.add_option("--socket", options.socketPath, "the USB3 Vision camera's Unix socket path");
    usb3->needs(socket)->excludes(gige);
    socket->needs(usb3);
    app.add_option("--serial", options.serial, "the serial number to report instead of the description's own");
    app.add_option("--seed", options.seedPath,
                   "a seed file of starting values, one per line: ADDRESS=VALUE (32-bit big-endian; "
                   "ADDRESS/le32=VALUE and u8, be16, le16, be64, le64 for other layouts; ADDRESS=\"text\") or "
                   "Feature=value (set through the description). Numbers decimal or 0x hexadecimal; '#' starts a "
                   "comment")
        ->check(CLI::ExistingFile);
    app.add_option("--loss", options.loss, "fraction of GVSP payload packets dropped on first send (resends arrive)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--loss-seed", options.lossSeed, "seed of the loss injection's random draws");
    app.add_option("--io", options.ioSocket,
                   "the I/O channel's Unix socket: input lines driven by pulse/set/train commands; simulators "
                   "given the same path share one channel");
    app.add_option("--stall-ms", options.stallMs,
                   "pause this many milliseconds halfway through each frame's GVSP payload, as a sender held up "
                   "on a busy machine");
    app.add_flag("--no-resend", options.noResend, "ignore the host's packet resend requests");
    app.add_option("--dropped-frames", options.droppedFramesPath,
                   "write the id of each frame --loss took a packet of to this file, one per line");
    app.add_option("--first-block-id", options.firstBlockId,
                   "GVSP block id of each acquisition's first frame (1 to 65535; ids wrap from 65535 to 1)")
        ->check(CLI::Range(1, 65535));
    app.add_flag("--no-test-packet", options.noTestPacket,
                 "send no test packet when the host asks for one (as a camera without GevSCPSFireTestPacket)");
    app.add_option("--hidden-source-port", options.hiddenSourcePort,
                   "stream from this UDP port and leave the stream source port register 0, as a camera that does not "
                   "report the port it streams from")
        ->check(CLI::Range(1, 65535));
    auto* manifestSize = app.add_option("--manifest-size", options.manifestSize,
                                        "USB3: the description file's size that the manifest announces instead of "
                                        "the file's own (0, or far more, as a broken device)");
    manifestSize->needs(usb3);
    CLI11_PARSE(app, argc, argv);
    options.manifestSizeGiven = manifestSize->count() > 0;
    if (gige->count() > 0) return runGigE(options);
    if (options.usb3) return runUsb3(options);
    std::fprintf(stderr,
                 "tevra-camsim: say which transport to serve: --gige ADDRESS or --usb3 --socket PATH (see --help)\n");
    return 2;
}
