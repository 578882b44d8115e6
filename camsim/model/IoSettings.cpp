#include "IoSettings.h"

#include <cstdlib>
#include <functional>

namespace camsim {

namespace {

// Runs `body` with `selector` on `entry`, then puts the host's selection back.
// False (and `body` not run) when the selector cannot take the entry.
bool underEntry(Description& description, const char* selector, const std::string& entry,
                const std::function<void()>& body) {
    std::string held;
    if (!description.entry(selector, held)) return false;
    std::string why;
    if (held != entry && !description.setFromString(selector, entry, why)) return false;
    body();
    if (held != entry) description.setFromString(selector, held, why);
    return true;
}

bool booleanValue(const Description& description, const char* name) {
    std::string value;
    return description.text(name, value) && (value == "true" || value == "1" || value == "True");
}

Activation activationOf(const std::string& entry) {
    if (entry == "FallingEdge") return Activation::FallingEdge;
    if (entry == "AnyEdge") return Activation::AnyEdge;
    if (entry == "LevelHigh") return Activation::LevelHigh;
    if (entry == "LevelLow") return Activation::LevelLow;
    return Activation::RisingEdge;
}

TriggerConfig readTrigger(const Description& description) {
    TriggerConfig trigger;
    trigger.present = true;
    std::string value;
    trigger.on = description.entry("TriggerMode", value) && value == "On";
    if (description.entry("TriggerSource", value)) trigger.line = lineNumber(value);
    if (description.entry("TriggerActivation", value)) trigger.activation = activationOf(value);
    double delayMicroseconds = 0;
    if (!description.number("TriggerDelay", delayMicroseconds))
        if (!description.number("TriggerDelayAbs", delayMicroseconds)) delayMicroseconds = 0;
    if (delayMicroseconds > 0 && delayMicroseconds < 1e9)
        trigger.delay =
            std::chrono::duration_cast<IoClock::duration>(std::chrono::duration<double, std::micro>(delayMicroseconds));
    return trigger;
}

LineSource lineSourceOf(const std::string& entry) {
    if (entry == "ExposureActive") return LineSource::ExposureActive;
    if (entry == "FrameTriggerWait") return LineSource::FrameTriggerWait;
    if (entry.rfind("UserOutput", 0) == 0) return LineSource::UserOutput;
    return LineSource::None;
}

void readLine(Description& description, LineConfig& line) {
    line.present = true;
    std::string value;
    line.output = description.entry("LineMode", value) && value == "Output";
    line.inverted = booleanValue(description, "LineInverter");
    if (!description.entry("LineSource", value)) return;
    line.source = lineSourceOf(value);
    if (line.source == LineSource::UserOutput)
        underEntry(description, "UserOutputSelector", value,
                   [&] { line.userOutputValue = booleanValue(description, "UserOutputValue"); });
}

}  // namespace

const std::vector<std::string>& ioFeatureNames() {
    static const std::vector<std::string> names = {"LineSelector",
                                                   "LineMode",
                                                   "LineInverter",
                                                   "LineStatus",
                                                   "LineStatusAll",
                                                   "LineSource",
                                                   "UserOutputSelector",
                                                   "UserOutputValue",
                                                   "TriggerActivation",
                                                   "TriggerDelay",
                                                   "TriggerDelayAbs",
                                                   "TriggerOverlap",
                                                   "AcquisitionBurstFrameCount"};
    return names;
}

int lineNumber(const std::string& entry) {
    if (entry.size() < 5 || entry.compare(0, 4, "Line") != 0) return -1;
    char* end = nullptr;
    const long number = std::strtol(entry.c_str() + 4, &end, 10);
    if (*end != '\0' || number < 0 || number >= kIoLines) return -1;
    return static_cast<int>(number);
}

IoConfig readIoConfig(Description& description, IoClock::duration exposure, IoClock::duration period) {
    IoConfig config;
    config.exposure = exposure;
    config.period = period;
    if (description.has("TriggerSelector")) {
        const std::pair<const char*, TriggerConfig*> triggers[] = {{"AcquisitionStart", &config.acquisitionStart},
                                                                   {"FrameBurstStart", &config.burstStart},
                                                                   {"FrameStart", &config.frameStart}};
        for (const auto& selected : triggers) {
            // A plain variable: C++17 lambdas cannot capture structured bindings.
            TriggerConfig* trigger = selected.second;
            if (!description.hasEntry("TriggerSelector", selected.first)) continue;
            underEntry(description, "TriggerSelector", selected.first, [&] { *trigger = readTrigger(description); });
        }
        if (config.frameStart.present) {
            std::string overlap;
            underEntry(description, "TriggerSelector", "FrameStart", [&] {
                if (!description.entry("TriggerOverlap", overlap)) return;
                config.overlap = overlap == "ReadOut"         ? Overlap::ReadOut
                                 : overlap == "PreviousFrame" ? Overlap::PreviousFrame
                                                              : Overlap::Off;
            });
        }
    } else if (description.has("TriggerMode")) {
        config.frameStart = readTrigger(description);
    }
    std::int64_t burst = 1;
    if (description.integer("AcquisitionBurstFrameCount", burst) && burst > 0) config.burstFrames = burst;
    if (description.has("LineSelector")) {
        for (const std::string& entry : description.entries("LineSelector")) {
            const int line = lineNumber(entry);
            if (line < 0) continue;
            underEntry(description, "LineSelector", entry, [&] { readLine(description, config.lines[line]); });
        }
    }
    return config;
}

void writeLineStatus(Description& description, const LineTriggers& triggers, IoClock::time_point now, bool acquiring) {
    std::string why;
    if (description.has("LineSelector") && description.has("LineStatus")) {
        for (const std::string& entry : description.entries("LineSelector")) {
            const int line = lineNumber(entry);
            if (line < 0) continue;
            underEntry(description, "LineSelector", entry, [&] {
                description.setFromString("LineStatus", triggers.lineStatus(line, now, acquiring) ? "1" : "0", why);
            });
        }
    }
    if (description.has("LineStatusAll"))
        description.setInteger("LineStatusAll", static_cast<std::int64_t>(triggers.lineStatusAll(now, acquiring)));
}

}  // namespace camsim
