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
#include <utility>
#include <vector>

#include <tevrahost/PixelFormatNames.h>
#include <CLI/CLI.hpp>

#include "Commands.h"
#include "ExitCode.h"
#include "Interrupt.h"
#include "tevrahost/TriggerNames.h"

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
    std::string format;  // empty: the camera's current one
    std::string trigger = "software";
    double exposure = 0;
    double gain = 0;
    int delay = 0;
    CLI::Option* exposureOption = nullptr;
    CLI::Option* gainOption = nullptr;
    CLI::Option* delayOption = nullptr;
    std::string roi;
    std::int64_t binning = 0;
    double rate = 0;
    bool keep = false;
    CLI::Option* binningOption = nullptr;
    CLI::Option* rateOption = nullptr;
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

// "X,Y,WIDTH,HEIGHT", offsets from 0, sizes from 1; false after an error line.
bool parseRegion(const std::string& text, Region& region) {
    long long x = -1;
    long long y = -1;
    long long width = 0;
    long long height = 0;
    char trailing = 0;
    if (std::sscanf(text.c_str(), "%lld,%lld,%lld,%lld%c", &x, &y, &width, &height, &trailing) != 4 || x < 0 || y < 0 ||
        width < 1 || height < 1) {
        std::fprintf(stderr, "tevracam: error: --roi %s: expected X,Y,WIDTH,HEIGHT (offsets from 0, sizes from 1)\n",
                     text.c_str());
        return false;
    }
    region = {x, y, width, height};
    return true;
}

// Fills `settings` from what was typed; false after an error line.
bool finishSettings(const SettingArguments& arguments, CameraSettings& settings) {
    if (!arguments.format.empty()) settings.format = tevra::pixelFormatSetting(arguments.format);  // checked
    if (!arguments.roi.empty()) {
        Region region;
        if (!parseRegion(arguments.roi, region)) return false;
        settings.roi = region;
    }
    if (arguments.binningOption->count() != 0) settings.binning = arguments.binning;
    if (arguments.rateOption->count() != 0) {
        if (!std::isfinite(arguments.rate) || arguments.rate <= 0) {
            std::fprintf(stderr, "tevracam: error: --rate %g: expected frames per second above 0\n", arguments.rate);
            return false;
        }
        settings.framesPerSecond = arguments.rate;
    }
    settings.keep = arguments.keep;
    settings.trigger = arguments.trigger == "free"       ? TriggerChoice::FreeRunning
                       : arguments.trigger == "software" ? TriggerChoice::Software
                                                         : TriggerChoice::Line;
    if (settings.trigger == TriggerChoice::Line)
        settings.lineSource =
            tevra::triggerSourceSetting(arguments.trigger).value_or(TevraCamera::TRIGGER_SOURCE_LINE0);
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
                        " (rgb8 on a camera without it: its BGR8, Bayer 8-bit or YUV format). Default: the "
                        "camera's current format")
        ->check(CLI::Validator(
            [](const std::string& typed) {
                return tevra::pixelFormatSetting(typed) ? std::string() : "unknown pixel format '" + typed + "'";
            },
            "FORMAT"));
    command.add_option("--trigger", arguments.trigger, triggerHelp)
        ->check(CLI::IsMember({"free", "software", "line0", "line2", "line3"}))
        ->capture_default_str();
    arguments.exposureOption =
        command.add_option("--exposure", arguments.exposure, "Exposure time in microseconds (auto exposure off)");
    arguments.gainOption = command.add_option("--gain", arguments.gain, "Gain (auto gain off)");
    command
        .add_option("--roi", arguments.roi,
                    "Region of interest X,Y,WIDTH,HEIGHT (OffsetX, OffsetY, Width, Height); a refusal names the "
                    "camera's range")
        ->option_text("X,Y,W,H");
    arguments.binningOption = command.add_option("--binning", arguments.binning, "Binning N, horizontal and vertical")
                                  ->check(CLI::Range(1, 64));
    arguments.rateOption =
        command.add_option("--rate", arguments.rate, "Frame rate in frames per second (AcquisitionFrameRate, enabled)");
    command.add_flag("--keep", arguments.keep,
                     "Leave the settings on the camera at the end; without it, what the options changed is put "
                     "back as it was");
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
    addSettingOptions(
        grab, arguments.settings, "software",
        "software: one software trigger per frame; free: the camera runs freely (frames the encoders "
        "cannot keep up with are dropped and counted); line0, line2, line3: a frame per pulse on that input "
        "line (rising edge), waiting for pulses however long they take",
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

// --serial or --address, exactly one of them (checked by hasTarget).
void addTargetOptions(CLI::App& command, CameraTarget& target) {
    CLI::Option* serial =
        command.add_option("-s,--serial", target.serial, "Serial of the camera, as tevracam list shows it");
    command
        .add_option("--address", target.address,
                    "Dotted IPv4 address of a GigE Vision camera: opened without discovery (instead of --serial)")
        ->excludes(serial);
}

bool hasTarget(const CLI::App& command, const CameraTarget& target) {
    if (command.count("--serial") != 0 || !target.address.empty()) return true;
    std::fprintf(stderr, "tevracam: error: %s needs --serial or --address\n", command.get_name().c_str());
    return false;
}

struct FeatureArguments {
    CameraTarget target;
    bool all = false;
    bool json = false;
    bool frame = false;              // info --frame
    std::vector<std::string> words;  // get: NAME...; set: NAME=VALUE...
};

struct SettingsArguments {
    CameraTarget target;
    std::string path;
    std::string userSetAction;  // save or load
    unsigned userSetNumber = 1;
};

void addSettingsCommands(CLI::App& settings, SettingsArguments& arguments, CLI::App*& save, CLI::App*& load,
                         CLI::App*& userSet) {
    settings.require_subcommand(1);
    save = settings.add_subcommand("save",
                                   "Write every readable and writable feature to FILE, one Name<TAB>Value line "
                                   "each, in an order that loads back (selectors before what they select)");
    addTargetOptions(*save, arguments.target);
    save->add_option("FILE", arguments.path, "The settings file to write")->required();
    load = settings.add_subcommand("load",
                                   "Load a file of settings save: each value in order, those refused once more at "
                                   "the end; what stays refused is named on stderr (exit 8)");
    addTargetOptions(*load, arguments.target);
    load->add_option("FILE", arguments.path, "The settings file to read")->required()->check(CLI::ExistingFile);
    userSet = settings.add_subcommand("user-set",
                                      "Save the current settings into the camera's own user set N (UserSetN), or "
                                      "load them from it (0: the factory Default, load only)");
    addTargetOptions(*userSet, arguments.target);
    userSet->add_option("ACTION", arguments.userSetAction, "save or load")
        ->required()
        ->check(CLI::IsMember({"save", "load"}));
    userSet->add_option("N", arguments.userSetNumber, "The user set's number")->required()->check(CLI::Range(0u, 99u));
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

    bool listJson = false;
    CLI::App* list = app.add_subcommand(
        "list", "One line per camera: serial, a tab, transport (GigE, USB3, or unknown). No camera: exit 1");
    list->add_flag("--json", listJson,
                   "A JSON array instead: serial, vendor, model, userName, transport, firmwareVersion, and for GigE "
                   "address and macAddress");
    FeatureArguments infoArguments;
    CLI::App* info = app.add_subcommand(
        "info",
        "Who the camera is, its width, height, pixel formats, trigger mode, exposure time and gain. Reads only: "
        "starts nothing and changes nothing on the camera");
    addTargetOptions(*info, infoArguments.target);
    info->add_flag("--json", infoArguments.json, "One JSON object instead");
    info->add_flag("--frame", infoArguments.frame,
                   "Also a frame's pixel format and number: starts a free-running camera for one frame (a "
                   "triggered camera is left alone, its frame not read)");
    FeatureArguments featuresArguments;
    CLI::App* features = app.add_subcommand(
        "features", "The camera's feature tree: category, name, value, range or entries, access (RW, RO, WO, NA)");
    addTargetOptions(*features, featuresArguments.target);
    features->add_flag("--all", featuresArguments.all, "Also guru and invisible features, and those not available now");
    features->add_flag("--json", featuresArguments.json,
                       "A JSON array instead: name, category, type, access, visibility, value, minimum, maximum, "
                       "increment, unit, entries, tooltip");
    FeatureArguments getArguments;
    CLI::App* get = app.add_subcommand("get", "Print NAME=VALUE for each feature named, as the camera holds it");
    addTargetOptions(*get, getArguments.target);
    get->add_option("NAME", getArguments.words, "GenICam feature names: Width ExposureTime ...")->required();
    FeatureArguments setArguments;
    CLI::App* set = app.add_subcommand(
        "set",
        "Set features in the order given (a command runs, whatever its value). Stops at the first refusal, "
        "naming the value and what the camera allows, with exit 3");
    addTargetOptions(*set, setArguments.target);
    set->add_option("NAME=VALUE", setArguments.words, "Width=640 PixelFormat=Mono8 ...")->required();
    SettingsArguments settingsArguments;
    CLI::App* settings = app.add_subcommand("settings", "Save a camera's settings to a file and load them back");
    CLI::App* settingsSave = nullptr;
    CLI::App* settingsLoad = nullptr;
    CLI::App* userSet = nullptr;
    addSettingsCommands(*settings, settingsArguments, settingsSave, settingsLoad, userSet);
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
            std::fprintf(
                stderr,
                "tevracam: error: unknown command '%s' (commands: list, info, features, get, set, settings, grab, "
                "view; see --help)\n",
                leftOver.front().c_str());
            return kExitUsage;
        }
        const int code = app.exit(error);
        return code == 0 ? kExitSuccess : kExitUsage;
    }
    applyGlobalOptions(app, global);

    if (list->parsed()) return exitCodeAfter(runList(listJson));
    for (auto [command, arguments] : {std::pair{info, &infoArguments}, std::pair{features, &featuresArguments},
                                      std::pair{get, &getArguments}, std::pair{set, &setArguments}}) {
        if (command->parsed() && !hasTarget(*command, arguments->target)) return kExitUsage;
    }
    if (info->parsed()) {
        return exitCodeAfter(runInfo(infoArguments.target, infoArguments.json, infoArguments.frame));
    }
    if (features->parsed()) {
        return exitCodeAfter(runFeatures(featuresArguments.target, featuresArguments.all, featuresArguments.json));
    }
    if (get->parsed()) return exitCodeAfter(runGet(getArguments.target, getArguments.words));
    if (set->parsed()) return exitCodeAfter(runSet(setArguments.target, setArguments.words));
    for (CLI::App* command : {settingsSave, settingsLoad, userSet}) {
        if (command->parsed() && !hasTarget(*command, settingsArguments.target)) return kExitUsage;
    }
    if (settingsSave->parsed()) return exitCodeAfter(runSettingsSave(settingsArguments.target, settingsArguments.path));
    if (settingsLoad->parsed()) return exitCodeAfter(runSettingsLoad(settingsArguments.target, settingsArguments.path));
    if (userSet->parsed()) {
        return exitCodeAfter(runUserSet(settingsArguments.target, settingsArguments.userSetAction == "save",
                                        settingsArguments.userSetNumber));
    }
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
