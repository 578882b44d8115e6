// tevracam: list, inspect and grab from GigE Vision and USB3 Vision cameras
// through the TevraCamera interface. Arguments are parsed here; each command
// lives in its own file.

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "ExitCode.h"

namespace {

using namespace tevracam;

constexpr const char* kEnvironmentHelp =
    "\nEnvironment (read by the camera library; --simulate and --log-level set them):\n"
    "  TEVRA_SIM_CAMERAS  simulated cameras, TYPE:SERIAL[:WIDTHxHEIGHT[:FPS]],...\n"
    "                     TYPE gige or usb3; default 1280x1024 at 30 fps, FPS 0 = a frame\n"
    "                     whenever one is asked for\n"
    "  TEVRA_PROVIDERS    camera providers to use, comma-separated: aravis, sim\n"
    "  TEVRA_LOG_LEVEL    debug, warn (default), error or off\n\n";

struct GlobalOptions {
    std::string simulatedCameras;
    std::string logLevel;
};

struct GrabArguments {
    GrabOptions options;
    std::string format = "mono8";
    std::string trigger = "software";
    double exposure = 0;
    double gain = 0;
    int delay = 0;
    CLI::Option* exposureOption = nullptr;
    CLI::Option* gainOption = nullptr;
    CLI::Option* delayOption = nullptr;
};

// The camera setters take floats; a value that does not fit one would arrive
// as infinity or NaN, so it is refused here as an argument error.
bool toFloat(const char* name, double value, float& out) {
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        std::fprintf(stderr, "tevracam: error: %s %g is not a usable number\n", name, value);
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Fills the optional settings of `arguments.options`; false after an error line.
bool finishGrabOptions(GrabArguments& arguments) {
    GrabOptions& options = arguments.options;
    options.format = arguments.format == "rgb8" ? PixelFormat::Rgb8 : PixelFormat::Mono8;
    options.trigger = arguments.trigger == "free" ? TriggerChoice::FreeRunning : TriggerChoice::Software;
    float value = 0;
    if (arguments.exposureOption->count() != 0) {
        if (!toFloat("--exposure", arguments.exposure, value)) return false;
        options.exposureMicroseconds = value;
    }
    if (arguments.gainOption->count() != 0) {
        if (!toFloat("--gain", arguments.gain, value)) return false;
        options.gain = value;
    }
    if (arguments.delayOption->count() != 0) options.triggerDelayMilliseconds = arguments.delay;
    return true;
}

void addGrabOptions(CLI::App& grab, GrabArguments& arguments) {
    GrabOptions& options = arguments.options;
    grab.add_option("-s,--serial", options.serial, "Serial of the camera, as tevracam list shows it")->required();
    grab.add_option("-n,--count", options.count, "Number of frames to grab")->required()->check(CLI::PositiveNumber);
    grab.add_option("-o,--out", options.outputDirectory,
                    "Directory for the PNG files <serial>-<frame>.png; created when missing")
        ->required();
    grab.add_option("--format", arguments.format, "Pixel format: mono8 or rgb8")
        ->check(CLI::IsMember({"mono8", "rgb8"}))
        ->capture_default_str();
    grab.add_option("--trigger", arguments.trigger,
                    "software: one software trigger per frame; free: the camera runs freely")
        ->check(CLI::IsMember({"free", "software"}))
        ->capture_default_str();
    arguments.exposureOption =
        grab.add_option("--exposure", arguments.exposure, "Exposure time in microseconds (auto exposure off)");
    arguments.gainOption = grab.add_option("--gain", arguments.gain, "Gain (auto gain off)");
    arguments.delayOption = grab.add_option("--delay", arguments.delay, "Delay from trigger to exposure, in milliseconds")
                                ->check(CLI::NonNegativeNumber);
    grab.add_flag("-v,--verbose", options.verbose,
                  "Print the settings as the camera reports them, then one line per frame: size, pixel format "
                  "and the time from trigger to image");
}

// The camera library reads these when the first camera object is created, so
// they are set before any command runs.
void applyGlobalOptions(const CLI::App& app, const GlobalOptions& global) {
    if (app.count("--simulate") != 0) {
        setenv("TEVRA_SIM_CAMERAS", global.simulatedCameras.c_str(), 1);
        setenv("TEVRA_PROVIDERS", "sim", 1);
    }
    if (app.count("--log-level") != 0) setenv("TEVRA_LOG_LEVEL", global.logLevel.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"tevracam: list, inspect and grab from GigE Vision and USB3 Vision cameras", "tevracam"};
    app.set_version_flag("--version", TEVRACAM_VERSION);
    app.require_subcommand(1);
    // Global options may follow the command: tevracam list --simulate ...
    app.fallthrough();
    app.footer(std::string(kEnvironmentHelp) + kExitCodeHelp);

    GlobalOptions global;
    app.add_option("--simulate", global.simulatedCameras,
                   "Use simulated cameras only: sets TEVRA_SIM_CAMERAS to CAMERAS and TEVRA_PROVIDERS to sim")
        ->option_text("CAMERAS");
    app.add_option("--log-level", global.logLevel, "Camera library log level: debug, warn, error or off")
        ->check(CLI::IsMember({"debug", "warn", "error", "off"}));

    CLI::App* list = app.add_subcommand(
        "list", "One line per camera: serial, a tab, transport (GigE, USB3, or unknown). No camera: exit 1");
    std::string infoSerial;
    CLI::App* info = app.add_subcommand(
        "info", "Width, height, pixel format, exposure time, gain and a frame number of one camera "
                "(switches it to free-running)");
    info->add_option("-s,--serial", infoSerial, "Serial of the camera, as tevracam list shows it")->required();
    GrabArguments grabArguments;
    CLI::App* grab = app.add_subcommand("grab", "Configure a camera, grab frames and write them as PNG files");
    addGrabOptions(*grab, grabArguments);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A mistyped command is left over as an extra word; CLI11 would only
        // say that a subcommand is required.
        const auto leftOver = app.remaining();
        if (app.get_subcommands().empty() && !leftOver.empty()) {
            std::fprintf(stderr, "tevracam: error: unknown command '%s' (commands: list, info, grab; see --help)\n",
                         leftOver.front().c_str());
            return kExitUsage;
        }
        const int code = app.exit(error);
        return code == 0 ? kExitSuccess : kExitUsage;
    }
    applyGlobalOptions(app, global);

    if (list->parsed()) return runList();
    if (info->parsed()) return runInfo(infoSerial);
    if (grab->parsed()) {
        if (!finishGrabOptions(grabArguments)) return kExitUsage;
        return runGrab(grabArguments.options);
    }
    return kExitUsage;
}
