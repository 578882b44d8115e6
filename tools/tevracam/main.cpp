// tevracam: list, inspect, grab from and view GigE Vision and USB3 Vision cameras
// through the TevraCamera interface. Arguments are parsed here; each command
// lives in its own file.

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <tevrahost/PixelFormatNames.h>
#include <CLI/CLI.hpp>

#include "Commands.h"
#include "ExitCode.h"
#include "Interrupt.h"

namespace {

using namespace tevracam;

constexpr const char* kEnvironmentHelp =
    "\nEnvironment (read by the camera library; --simulate and --log-level set them):\n"
    "  TEVRA_SIM_CAMERAS  simulated cameras, TYPE:SERIAL[:WIDTHxHEIGHT[:FPS[:FORMATS]]],...\n"
    "                     TYPE gige or usb3; default 1280x1024 at 30 fps, FPS 0 = a frame\n"
    "                     whenever one is asked for\n"
    "  TEVRA_PROVIDERS    camera providers to use, comma-separated: aravis, sim\n"
    "  TEVRA_LOG_LEVEL    debug, warn (default), error or off\n\n";

struct GlobalOptions {
    std::string simulatedCameras;
    std::string logLevel;
};

// The camera settings as typed, shared by grab and view.
struct SettingArguments {
    std::string format = "mono8";
    std::string trigger = "software";
    double exposure = 0;
    double gain = 0;
    int delay = 0;
    CLI::Option* exposureOption = nullptr;
    CLI::Option* gainOption = nullptr;
    CLI::Option* delayOption = nullptr;
};

struct FileArguments {
    std::string fileFormat = "png";
};

struct GrabArguments {
    GrabOptions options;
    std::string count;
    SettingArguments settings;
    FileArguments files;
    std::string nameBy = "index";
};

struct ViewArguments {
    ViewOptions options;
    SettingArguments settings;
    FileArguments files;
    std::string window = "1024x768";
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

// Fills `settings` from what was typed; false after an error line.
bool finishSettings(const SettingArguments& arguments, CameraSettings& settings) {
    settings.format = tevra::pixelFormatSetting(arguments.format).value_or(0);  // checked by the option
    settings.trigger = arguments.trigger == "free" ? TriggerChoice::FreeRunning : TriggerChoice::Software;
    float value = 0;
    if (arguments.exposureOption->count() != 0) {
        if (!toFloat("--exposure", arguments.exposure, value)) return false;
        settings.exposureMicroseconds = value;
    }
    if (arguments.gainOption->count() != 0) {
        if (!toFloat("--gain", arguments.gain, value)) return false;
        settings.gain = value;
    }
    if (arguments.delayOption != nullptr && arguments.delayOption->count() != 0) {
        settings.triggerDelayMilliseconds = arguments.delay;
    }
    return true;
}

// Digits only, 1 to 2^64 - 1. By hand, because the library conversions accept
// a sign and saturate on overflow instead of refusing it.
bool parseCount(const std::string& text, std::uint64_t& count) {
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    bool valid = !text.empty();
    for (const char c : text) {
        if (c < '0' || c > '9' || value > (kLargest - static_cast<std::uint64_t>(c - '0')) / 10) {
            valid = false;
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!valid || value == 0) {
        std::fprintf(stderr, "tevracam: error: --count %s: expected a whole number from 1 to %" PRIu64 "\n",
                     text.c_str(), kLargest);
        return false;
    }
    count = value;
    return true;
}

FileFormat fileFormatOf(const std::string& name) {
    if (name == "tiff") return FileFormat::Tiff;
    if (name == "pgm") return FileFormat::Pnm;
    return FileFormat::Png;
}

// "WIDTHxHEIGHT", each 64 to 16384; false after an error line.
bool parseWindowSize(const std::string& text, int& width, int& height) {
    int parsedWidth = 0;
    int parsedHeight = 0;
    char trailing = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &parsedWidth, &parsedHeight, &trailing) != 2 || parsedWidth < 64 ||
        parsedHeight < 64 || parsedWidth > 16384 || parsedHeight > 16384) {
        std::fprintf(stderr, "tevracam: error: --window %s: expected WIDTHxHEIGHT, each 64 to 16384\n", text.c_str());
        return false;
    }
    width = parsedWidth;
    height = parsedHeight;
    return true;
}

void addSettingOptions(CLI::App& command, SettingArguments& arguments, const char* defaultTrigger,
                       const char* triggerHelp, bool withDelay) {
    arguments.trigger = defaultTrigger;
    command
        .add_option("--format", arguments.format,
                    "Pixel format, by its PFNC name in any case: " + tevra::pixelFormatList() +
                        " (rgb8 on a camera without it: its BGR8, Bayer 8-bit or YUV format)")
        ->check(CLI::Validator(
            [](const std::string& typed) {
                return tevra::pixelFormatSetting(typed) ? std::string() : "unknown pixel format '" + typed + "'";
            },
            "FORMAT"))
        ->capture_default_str();
    command.add_option("--trigger", arguments.trigger, triggerHelp)
        ->check(CLI::IsMember({"free", "software"}))
        ->capture_default_str();
    arguments.exposureOption =
        command.add_option("--exposure", arguments.exposure, "Exposure time in microseconds (auto exposure off)");
    arguments.gainOption = command.add_option("--gain", arguments.gain, "Gain (auto gain off)");
    if (withDelay) {
        arguments.delayOption =
            command.add_option("--delay", arguments.delay, "Delay from trigger to exposure, in milliseconds")
                ->check(CLI::NonNegativeNumber);
    }
}

void addFileOptions(CLI::App& command, FileArguments& arguments, FileEncoding& encoding) {
    command
        .add_option("--file-format", arguments.fileFormat,
                    "png, tiff (both lossless; 16-bit frames stay 16-bit) or pgm (raw PGM/PPM, the quickest)")
        ->check(CLI::IsMember({"png", "tiff", "pgm"}))
        ->capture_default_str();
    command.add_option("--png-level", encoding.pngLevel, "PNG compression, 0 (none) to 9 (smallest, slowest)")
        ->check(CLI::Range(0, 9))
        ->capture_default_str();
}

void addGrabOptions(CLI::App& grab, GrabArguments& arguments) {
    GrabOptions& options = arguments.options;
    grab.add_option("-s,--serial", options.serial, "Serial of the camera, as tevracam list shows it")->required();
    grab.add_option("-n,--count", arguments.count,
                    "Number of frame files to write, 1 to 18446744073709551615; a failed fetch or a dropped frame "
                    "is fetched again, and exit 0 means all of them were written")
        ->required();
    grab.add_option("-o,--out", options.outputDirectory,
                    "Directory for the files <serial>-<frame>.<ext>, numbered from 1, and <serial>-frames.csv, a "
                    "row per file with the camera's frame id and timestamps; created when missing. One that "
                    "already holds frame files of this camera (an earlier run) is refused with exit 7, unless "
                    "--overwrite is given")
        ->required();
    grab.add_flag("--overwrite", options.overwrite,
                  "Remove the frame files of this camera that the output directory holds from an earlier run "
                  "(once the camera grabs), and write this run's in their place");
    grab.add_option("--max-failures", options.maxFailures,
                    "Give up (exit 5) after this many failed fetches in a row, 0: never. A lost camera without "
                    "--reconnect gives up at once")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    addSettingOptions(grab, arguments.settings, "software",
                      "software: one software trigger per frame; free: the camera runs freely (frames the encoders "
                      "cannot keep up with are dropped and counted)",
                      true);
    addFileOptions(grab, arguments.files, options.encoding);
    grab.add_option("-j,--jobs", options.jobs,
                    "Encoder threads (default: one per processor, at most " + std::to_string(kMaxDefaultJobs) + ")")
        ->check(CLI::Range(1u, kMaxJobs));
    CLI::Option* reconnect =
        grab.add_flag("--reconnect", options.reconnect,
                      "When the camera is lost, wait for it (looking once a second), open it again with the same "
                      "settings and go on; the summary counts the reconnects and the frames missed meanwhile");
    // A reconnected camera counts its frame ids from the start again, so
    // names by id would repeat.
    grab.add_option("--name-by", arguments.nameBy,
                    "Number the files by their place in the run (index: 1 to --count) or by the camera's frame "
                    "id (id), which shows lost frames as gaps in the names; not with --reconnect")
        ->check(CLI::IsMember({"index", "id"}))
        ->excludes(reconnect)
        ->capture_default_str();
    grab.add_flag("-v,--verbose", options.verbose,
                  "Print the settings as the camera reports them, then one line per frame: size, pixel format, "
                  "the time from trigger to image and the camera's frame id");
}

void addViewOptions(CLI::App& view, ViewArguments& arguments) {
    ViewOptions& options = arguments.options;
    view.add_option("-s,--serial", options.serial, "Serial of the camera, as tevracam list shows it")->required();
    addSettingOptions(view, arguments.settings, "free",
                      "free: the camera runs freely; software: a frame each time t is pressed", false);
    view.add_option("-o,--out", options.outputDirectory, "Directory for frames saved with the s key")
        ->capture_default_str();
    addFileOptions(view, arguments.files, options.encoding);
    view.add_option("--window", arguments.window, "Largest picture size, WIDTHxHEIGHT: frames are scaled down to fit")
        ->capture_default_str();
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
    installInterruptHandling();
    CLI::App app{"tevracam: list, inspect, grab from and view GigE Vision and USB3 Vision cameras", "tevracam"};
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
    CLI::App* info =
        app.add_subcommand("info",
                           "Width, height, pixel format, exposure time, gain and a frame number of one camera "
                           "(switches it to free-running)");
    info->add_option("-s,--serial", infoSerial, "Serial of the camera, as tevracam list shows it")->required();
    GrabArguments grabArguments;
    CLI::App* grab = app.add_subcommand(
        "grab",
        "Configure a camera, grab frames and write them as image files. The summary gives the frames "
        "grabbed, written, dropped (the encoders fell behind a free-running camera) and failed, and the "
        "rate of each");
    addGrabOptions(*grab, grabArguments);
    ViewArguments viewArguments;
    CLI::App* view = app.add_subcommand(
        "view",
        "Show a camera's frames live in a window, with frames/s, size, pixel format, exposure and gain. "
        "Keys: s save the frame, t software trigger, +/- exposure, g/G gain, q quit. Needs DISPLAY");
    addViewOptions(*view, viewArguments);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A mistyped command is left over as an extra word; CLI11 would only
        // say that a subcommand is required.
        const auto leftOver = app.remaining();
        if (app.get_subcommands().empty() && !leftOver.empty()) {
            std::fprintf(stderr,
                         "tevracam: error: unknown command '%s' (commands: list, info, grab, view; see --help)\n",
                         leftOver.front().c_str());
            return kExitUsage;
        }
        const int code = app.exit(error);
        return code == 0 ? kExitSuccess : kExitUsage;
    }
    applyGlobalOptions(app, global);

    if (list->parsed()) return exitCodeAfter(runList());
    if (info->parsed()) return exitCodeAfter(runInfo(infoSerial));
    if (grab->parsed()) {
        GrabOptions& options = grabArguments.options;
        if (!parseCount(grabArguments.count, options.count)) return kExitUsage;
        if (!finishSettings(grabArguments.settings, options.camera)) return kExitUsage;
        options.encoding.format = fileFormatOf(grabArguments.files.fileFormat);
        options.nameBy = grabArguments.nameBy == "id" ? NameBy::Id : NameBy::Index;
        return exitCodeAfter(runGrab(options));
    }
    if (view->parsed()) {
        ViewOptions& options = viewArguments.options;
        if (!finishSettings(viewArguments.settings, options.camera)) return kExitUsage;
        if (!parseWindowSize(viewArguments.window, options.windowWidth, options.windowHeight)) return kExitUsage;
        options.encoding.format = fileFormatOf(viewArguments.files.fileFormat);
        return exitCodeAfter(runView(options));
    }
    return kExitUsage;
}
