#include "SimulatedCamera.h"

#include "IoSettings.h"
#include "SeedFile.h"
#include "SimPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace camsim {

namespace {

constexpr double kDefaultFramesPerSecond = 30.0;
constexpr double kFastestFramesPerSecond = 100000.0;
constexpr const char* kFallbackSerial = "CAMSIM-1";
constexpr std::int64_t kFallbackWidth = 640;
constexpr std::int64_t kFallbackHeight = 480;
constexpr std::int64_t kLargestSide = 16384;
constexpr std::int64_t kLargestPacket = 9000;  // jumbo frames

std::uint64_t alignUp(std::uint64_t value, std::size_t alignment) {
    if (alignment <= 1) return value;
    const std::uint64_t rest = value % alignment;
    return rest == 0 ? value : value + (alignment - rest);
}

// Bits per pixel that a PFNC code carries in its bits 16 to 23.
std::uint32_t bitsPerPixel(std::uint32_t pixelFormat) { return (pixelFormat >> 16) & 0xff; }

}  // namespace

bool CommandWrite::matches(std::uint64_t at, const void* data, std::size_t length) const {
    return known && at == address && length == bytes.size() && std::memcmp(data, bytes.data(), length) == 0;
}

std::unique_ptr<CameraModel> CameraModel::load(const CameraOptions& options, std::string& error) {
    auto camera = std::make_unique<SimulatedCamera>();
    if (!camera->load(options, error)) return nullptr;
    return camera;
}

bool SimulatedCamera::load(const CameraOptions& options, std::string& error) {
    std::unique_lock<std::mutex> guard(lock);
    if (!readDescriptionFile(options.descriptionPath, file, error)) return false;
    description = Description::parse(file.xml, this, error);
    if (!description) {
        error = options.descriptionPath + ": " + error;
        return false;
    }
    for (const char* name : {"Width", "Height", "PixelFormat"})
        if (!description->has(name)) {
            error = options.descriptionPath + ": the description has no " + name;
            return false;
        }
    readIdentity(options.serial);
    usedRanges = description->registerRanges();
    if (options.beforeSeed) {
        // The front end stores through this model; let it in.
        guard.unlock();
        options.beforeSeed(*this);
        guard.lock();
    }
    offerStandardFeatures();
    if (!options.seedPath.empty() && !applySeed(options.seedPath, error)) return false;
    applyStartupDefaults();
    startWrite = learnCommand("AcquisitionStart", false);
    stopWrite = learnCommand("AcquisitionStop", false);
    triggerWrite = learnCommand("TriggerSoftware", true);
    chunks = ChunkData::create(file.xml, *description, this, error);
    if (!chunks && !error.empty()) {
        error = options.descriptionPath + ": chunk data: " + error;
        return false;
    }
    applySettings();
    learnLineStatusRanges();
    return true;
}

void SimulatedCamera::applySettings() {
    settings = evaluate();
    updatePayloadSize(settings);
    lines.configure(settings.io);
}

void SimulatedCamera::learnLineStatusRanges() {
    // Writing the status once shows which registers hold it; a host's read of
    // them is answered with the levels of that moment.
    noting = &lineStatusRanges;
    writeLineStatus(*description, lines, std::chrono::steady_clock::now(), false);
    noting = nullptr;
}

bool SimulatedCamera::readsLineStatus(std::uint64_t address, std::size_t length) const {
    for (const auto& range : lineStatusRanges)
        if (address < range.address + range.length && range.address < address + length) return true;
    return false;
}

void SimulatedCamera::readIdentity(const std::string& serialOverride) {
    // Names held as constants in the file come out as they are; those in the
    // (still empty) bootstrap registers come out empty and give way to the
    // RegisterDescription element's attributes.
    std::string value;
    who.vendor =
        description->stringValue("DeviceVendorName", value) && !value.empty() ? value : description->vendorName();
    who.model = description->stringValue("DeviceModelName", value) && !value.empty() ? value : description->modelName();
    who.version = description->stringValue("DeviceVersion", value) ? value : "";
    if (!serialOverride.empty())
        who.serial = serialOverride;
    else if (description->stringValue("DeviceSerialNumber", value) && !value.empty())
        who.serial = value;
    else if (description->stringValue("DeviceID", value) && !value.empty())
        who.serial = value;
    else
        who.serial = kFallbackSerial;
}

bool SimulatedCamera::applySeed(const std::string& path, std::string& error) {
    std::vector<SeedEntry> entries;
    if (!readSeedFile(path, entries, error)) return false;
    for (const auto& entry : entries) {
        if (entry.isRegister) {
            memory.write(entry.address, entry.bytes.data(), entry.bytes.size());
            continue;
        }
        std::string why;
        if (!description->setFromString(entry.feature, entry.value, why)) {
            error = path + ": line " + std::to_string(entry.line) + ": " + why;
            return false;
        }
    }
    return true;
}

void SimulatedCamera::offerStandardFeatures() {
    // Inquiry registers start empty, so a description would show a host none
    // of the features this simulator implements. It offers them (before the
    // seed, which may say otherwise): the features, every entry of their
    // enumerations but the pixel formats, and of those Mono8.
    const char* const features[] = {"Width",
                                    "Height",
                                    "OffsetX",
                                    "OffsetY",
                                    "PayloadSize",
                                    "AcquisitionMode",
                                    "AcquisitionStart",
                                    "AcquisitionStop",
                                    "AcquisitionFrameRate",
                                    "AcquisitionFrameRateAbs",
                                    "TriggerSelector",
                                    "TriggerMode",
                                    "TriggerSource",
                                    "TriggerSoftware",
                                    "ExposureMode",
                                    "ExposureAuto",
                                    "ExposureTime",
                                    "ExposureTimeAbs",
                                    "GevSCPSPacketSize",
                                    "ChunkModeActive",
                                    "ChunkSelector",
                                    "ChunkEnable"};
    for (const char* name : features) description->offer(name);
    for (const std::string& name : ioFeatureNames()) description->offer(name);
    description->offer("PixelFormat", {"Mono8"});
    // A camera powers up with chunk mode off; offering may have set bits of a
    // register that chunk mode shares with the inquiry bits (Basler's does).
    std::int64_t chunkMode = 0;
    if (description->integer("ChunkModeActive", chunkMode) && chunkMode != 0)
        description->setNumber("ChunkModeActive", 0);
}

void SimulatedCamera::applyStartupDefaults() {
    // Memory starts empty, where a camera would power up with a usable image:
    // a size left at 0 becomes the feature's maximum (or VGA when the
    // description gives none that is plausible), a format that is none of
    // the enumeration's entries becomes Mono8 or the first entry.
    const std::pair<const char*, std::int64_t> sizes[] = {{"Width", kFallbackWidth}, {"Height", kFallbackHeight}};
    for (const auto& [name, fallback] : sizes) {
        std::int64_t value = 0;
        if (description->integer(name, value) && value > 0) continue;
        std::int64_t maximum = 0;
        const bool plausible = description->integerMaximum(name, maximum) && maximum > 0 && maximum <= kLargestSide;
        const std::int64_t chosen = plausible ? maximum : fallback;
        std::string why;
        description->setFromString(name, std::to_string(chosen), why);
        // A maximum read from an inquiry register never written would refuse
        // the host its own camera's size.
        if (!plausible) description->setMaximum(name, chosen);
    }
    // The same for the packet size, which a host sets at once on a GigE
    // Vision camera.
    std::int64_t packetMaximum = 0;
    if (description->integerMaximum("GevSCPSPacketSize", packetMaximum) && packetMaximum <= 0)
        description->setMaximum("GevSCPSPacketSize", kLargestPacket);
    std::string format;
    if (!description->entry("PixelFormat", format)) {
        const auto names = description->entries("PixelFormat");
        std::string why;
        if (description->hasEntry("PixelFormat", "Mono8"))
            description->setFromString("PixelFormat", "Mono8", why);
        else if (!names.empty())
            description->setFromString("PixelFormat", names.front(), why);
    }
}

CommandWrite SimulatedCamera::learnCommand(const std::string& name, bool atFrameStart) {
    CommandWrite learnt;
    if (!description->isCommand(name)) return learnt;
    auto run = [&] {
        recording = true;
        recorded.clear();
        std::string why;
        description->execute(name, why);
        recording = false;
    };
    if (atFrameStart)
        atFrameStartTrigger(run);
    else
        run();
    if (!recorded.empty()) {
        learnt.known = true;
        learnt.address = recorded.back().first;
        learnt.bytes = recorded.back().second;
    }
    recorded.clear();
    return learnt;
}

template <typename Body>
void SimulatedCamera::atFrameStartTrigger(Body body) {
    std::string selected;
    const bool select = description->entry("TriggerSelector", selected) &&
                        description->hasEntry("TriggerSelector", "FrameStart") && selected != "FrameStart";
    std::string why;
    if (select) description->setFromString("TriggerSelector", "FrameStart", why);
    body();
    if (select) description->setFromString("TriggerSelector", selected, why);
}

FrameSettings SimulatedCamera::evaluate() {
    FrameSettings next;
    std::int64_t value = 0;
    if (description->integer("Width", value) && value > 0) next.width = static_cast<std::uint32_t>(value);
    if (description->integer("Height", value) && value > 0) next.height = static_cast<std::uint32_t>(value);
    if (description->integer("OffsetX", value) && value > 0) next.offsetX = static_cast<std::uint32_t>(value);
    if (description->integer("OffsetY", value) && value > 0) next.offsetY = static_cast<std::uint32_t>(value);
    if (description->integer("PixelFormat", value)) next.pixelFormat = static_cast<std::uint32_t>(value);

    const bool fitsPattern = next.width <= std::numeric_limits<std::uint16_t>::max() &&
                             next.height <= std::numeric_limits<std::uint16_t>::max();
    const std::uint64_t patternSize =
        fitsPattern ? camsdk::sim::patternBytes(next.pixelFormat, static_cast<std::uint16_t>(next.width),
                                                static_cast<std::uint16_t>(next.height))
                    : 0;
    next.patterned = patternSize > 0;
    next.bytes = next.patterned
                     ? static_cast<std::size_t>(patternSize)
                     : static_cast<std::size_t>(
                           (std::uint64_t{next.width} * next.height * bitsPerPixel(next.pixelFormat) + 7) / 8);

    // A rate register never written (or a period of 0 behind a converter)
    // gives no usable rate: the camera then runs at a default one.
    auto usable = [](double rate) { return std::isfinite(rate) && rate > 0 && rate <= kFastestFramesPerSecond; };
    double rate = 0;
    if (!description->number("AcquisitionFrameRate", rate) || !usable(rate))
        if (!description->number("AcquisitionFrameRateAbs", rate) || !usable(rate)) rate = kDefaultFramesPerSecond;
    double exposureMicroseconds = 0;
    if (!description->number("ExposureTime", exposureMicroseconds))
        if (!description->number("ExposureTimeAbs", exposureMicroseconds)) exposureMicroseconds = 0;
    if (!std::isfinite(exposureMicroseconds) || exposureMicroseconds < 0) exposureMicroseconds = 0;
    next.periodSeconds = std::max(1.0 / rate, exposureMicroseconds / 1e6);

    if (chunks) next.chunks = chunks->layout(*description);
    next.io = readIoConfig(
        *description,
        std::chrono::duration_cast<IoClock::duration>(std::chrono::duration<double, std::micro>(exposureMicroseconds)),
        std::chrono::duration_cast<IoClock::duration>(
            std::chrono::duration<double>(std::max(1.0 / rate, exposureMicroseconds / 1e6))));
    atFrameStartTrigger([&] {
        std::string mode;
        std::string source;
        next.triggered = description->entry("TriggerMode", mode) && mode == "On";
        next.softwareTrigger = description->entry("TriggerSource", source) && source == "Software";
    });

    std::string acquisitionMode;
    if (description->entry("AcquisitionMode", acquisitionMode)) {
        if (acquisitionMode == "SingleFrame")
            next.frameLimit = 1;
        else if (acquisitionMode == "MultiFrame" && description->integer("AcquisitionFrameCount", value) && value > 0)
            next.frameLimit = value;
    }
    return next;
}

void SimulatedCamera::updatePayloadSize(FrameSettings& next) {
    const auto bytes = static_cast<std::int64_t>(next.bytes + next.chunks.bytes);
    std::int64_t current = 0;
    if (!description->integer("PayloadSize", current)) return;
    // A PayloadSize that is a formula stays as the description computes it.
    if (current != bytes && description->setInteger("PayloadSize", bytes)) description->integer("PayloadSize", current);
    next.payloadRoom = current;
}

FrameSettings SimulatedCamera::currentSettings() {
    std::lock_guard<std::mutex> guard(lock);
    return evaluate();
}

void SimulatedCamera::readPort(std::uint64_t address, void* out, std::size_t length) {
    memory.read(address, out, length);
}

void SimulatedCamera::writePort(std::uint64_t address, const void* data, std::size_t length) {
    if (recording) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        recorded.emplace_back(address, std::vector<std::uint8_t>(bytes, bytes + length));
        return;
    }
    memory.write(address, data, length);
    if (noting != nullptr) noting->push_back({address, length});
}

void SimulatedCamera::read(std::uint64_t address, void* out, std::size_t length) const {
    std::lock_guard<std::mutex> guard(lock);
    if (readsLineStatus(address, length)) {
        // The levels change without a host's write: they are written when read.
        auto& self = const_cast<SimulatedCamera&>(*this);
        const auto now = std::chrono::steady_clock::now();
        self.lines.advance(now, running);
        writeLineStatus(*description, lines, now, running);
    }
    memory.read(address, out, length);
}

void SimulatedCamera::store(std::uint64_t address, const void* data, std::size_t length) {
    std::lock_guard<std::mutex> guard(lock);
    memory.write(address, data, length);
}

void SimulatedCamera::write(std::uint64_t address, const void* data, std::size_t length) {
    std::lock_guard<std::mutex> guard(lock);
    memory.write(address, data, length);
    if (startWrite.matches(address, data, length)) {
        applySettings();
        lines.start(std::chrono::steady_clock::now());
        running = true;
        framesMade = 0;
        pendingTriggers = 0;
        nextDue = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(settings.periodSeconds));
    } else if (stopWrite.matches(address, data, length)) {
        running = false;
        lines.stop();
    } else if (triggerWrite.matches(address, data, length)) {
        if (running) ++pendingTriggers;
    } else {
        applySettings();
        return;
    }
    changed.notify_all();
}

std::uint64_t SimulatedCamera::freeAddress(std::uint64_t from, std::size_t length, std::size_t alignment) const {
    std::lock_guard<std::mutex> guard(lock);
    std::uint64_t candidate = alignUp(from, alignment);
    bool moved = true;
    while (moved) {
        moved = false;
        for (const auto& range : usedRanges) {
            const bool overlaps = candidate < range.address + range.length && range.address < candidate + length;
            if (overlaps) {
                candidate = alignUp(range.address + range.length, alignment);
                moved = true;
            }
        }
    }
    return candidate;
}

bool SimulatedCamera::nextFrame(Frame& out, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    FrameSettings frame;
    std::chrono::steady_clock::time_point stamp{};
    bool stamped = false;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        lines.advance(now, running);
        // A software trigger waits, as free-running frames do, for the
        // AcquisitionStart and burst triggers where they are on.
        if (running && settings.triggered && settings.softwareTrigger && pendingTriggers > 0 &&
            lines.freeRunOpen(true)) {
            --pendingTriggers;
            break;
        }
        if (running && lines.takeDueFrame(now, stamp)) {
            stamped = true;
            break;
        }
        const bool freeRunning = running && !settings.triggered && lines.freeRunOpen(false);
        if (freeRunning && now >= nextDue) {
            lines.freeRunOpen(true);
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(settings.periodSeconds));
            // A consumer that fell behind does not get a burst of late frames.
            nextDue = std::max(nextDue + period, now);
            break;
        }
        if (now >= deadline) return false;
        auto wake = std::min(deadline, lines.nextWake());
        if (freeRunning) wake = std::min(wake, nextDue);
        changed.wait_until(guard, wake);
    }
    frame = settings;
    out.frameId = ++framesMade;
    if (settings.frameLimit > 0 && framesMade >= static_cast<std::uint64_t>(settings.frameLimit)) running = false;
    // A line-triggered frame is stamped at its end of exposure, as the
    // trigger's time, delay and exposure time make it.
    const auto stampedAt = stamped ? stamp : std::chrono::steady_clock::now();
    out.timestampNs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(stampedAt, epoch) - epoch).count());
    guard.unlock();

    out.pixelFormat = frame.pixelFormat;
    out.width = frame.width;
    out.height = frame.height;
    out.offsetX = frame.offsetX;
    out.offsetY = frame.offsetY;
    out.data.resize(frame.bytes);
    out.hasChunks = false;
    if (frame.patterned)
        camsdk::sim::renderPattern(frame.pixelFormat, static_cast<std::uint16_t>(frame.width),
                                   static_cast<std::uint16_t>(frame.height), out.data.data());
    else
        std::fill(out.data.begin(), out.data.end(), std::uint8_t{0});
    return true;
}

std::uint64_t SimulatedCamera::clockNs() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - epoch).count());
}

void SimulatedCamera::resetClock() {
    std::lock_guard<std::mutex> guard(lock);
    epoch = std::chrono::steady_clock::now();
}

bool SimulatedCamera::appendChunks(Frame& frame, const ChunkStamp& stamp) {
    std::lock_guard<std::mutex> guard(lock);
    frame.hasChunks = false;
    const ChunkLayout& layout = settings.chunks;
    if (!chunks || layout.bytes == 0) return false;
    if (settings.payloadRoom > 0 &&
        frame.data.size() + layout.bytes > static_cast<std::uint64_t>(settings.payloadRoom)) {
        if (!chunksTooLarge)
            std::fprintf(stderr, "tevra-camsim: frames go without chunk data: PayloadSize %lld has no room for it\n",
                         static_cast<long long>(settings.payloadRoom));
        chunksTooLarge = true;
        return false;
    }
    if (!lineStatusRanges.empty()) {
        // LineStatusAll's chunk shows the levels of this moment.
        const auto now = std::chrono::steady_clock::now();
        lines.advance(now, running);
        writeLineStatus(*description, lines, now, running);
    }
    chunks->append(layout, *description, stamp, frame.data);
    frame.hasChunks = true;
    return true;
}

bool SimulatedCamera::acquiring() const {
    std::lock_guard<std::mutex> guard(lock);
    return running;
}

void SimulatedCamera::scheduleLine(int line, bool high, std::chrono::steady_clock::time_point at) {
    std::lock_guard<std::mutex> guard(lock);
    lines.schedule(line, high, at);
    changed.notify_all();
}

IoCounters SimulatedCamera::ioCounters() const {
    std::lock_guard<std::mutex> guard(lock);
    return lines.counters();
}

void SimulatedCamera::stopAcquisition() {
    std::lock_guard<std::mutex> guard(lock);
    running = false;
    lines.stop();
    if (stopWrite.known) memory.write(stopWrite.address, stopWrite.bytes.data(), stopWrite.bytes.size());
    changed.notify_all();
}

}  // namespace camsim
