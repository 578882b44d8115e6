// Features by name (TevraCameraExtensions.h) over the camera library's
// MV_CC_ by-name calls (tevracamsdk/FeatureNodes.h). Every refusal leaves a
// sentence in the camera object that names the feature, the value and what
// the camera takes now, read from the camera right after the refusal.

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ext/ExtensionSupport.h"
#include "haikang/LibraryStatus.h"
#include "tevracamsdk/FeatureNodes.h"

namespace tevra {
namespace {

using ext::ours;
using ext::refuse;

constexpr std::size_t kFirstCapacity = 1024;  // feature nodes

// --- Text ------------------------------------------------------------------

// The shortest decimal form that reads back as the same double; whole
// numbers below 10^15 without an exponent ("5000", not "5e+03").
std::string floatText(double value) {
    char text[40];
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

bool parseInt(const char* text, std::int64_t& value) {
    if (*text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    value = parsed;
    return true;
}

bool parseFloat(const char* text, double& value) {
    if (*text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool parseBool(const char* text, bool& value) {
    for (const char* yes : {"true", "1", "on"}) {
        if (strcasecmp(text, yes) == 0) return value = true, true;
    }
    for (const char* no : {"false", "0", "off"}) {
        if (strcasecmp(text, no) == 0) return value = false, true;
    }
    return false;
}

// A text the library hands out into a buffer that it sizes.
template <typename Read>
int readText(Read read, std::string& out) {
    std::vector<char> buffer(256);
    unsigned length = 0;
    int status = read(buffer.data(), static_cast<unsigned>(buffer.size()), &length);
    for (int tries = 0; status == CAM_E_RESOURCE && length > buffer.size() && tries < 3; ++tries) {
        buffer.resize(length);
        status = read(buffer.data(), length, &length);
    }
    if (status != CAM_OK) return status;
    out.assign(buffer.data(), length > 0 ? length - 1 : 0);
    return CAM_OK;
}

std::string entryNames(void* handle, const char* name, std::vector<std::string>& entries) {
    std::string joined;
    entries.clear();
    if (readText([&](char* b, unsigned c, unsigned* l) { return MV_CC_GetEnumEntryNames(handle, name, b, c, l); },
                 joined) != CAM_OK) {
        return "";
    }
    std::string list;
    std::size_t start = 0;
    while (start < joined.size()) {
        std::size_t end = joined.find('\0', start);
        if (end == std::string::npos) end = joined.size();
        entries.push_back(joined.substr(start, end - start));
        list += (list.empty() ? "" : ", ") + entries.back();
        start = end + 1;
    }
    return list;
}

// --- Mapping the library's records ----------------------------------------

FeatureType typeOf(std::uint32_t code) {
    switch (code) {
        case CAM_FEATURE_INTEGER: return FeatureType::Integer;
        case CAM_FEATURE_FLOAT: return FeatureType::Float;
        case CAM_FEATURE_ENUMERATION: return FeatureType::Enumeration;
        case CAM_FEATURE_BOOLEAN: return FeatureType::Boolean;
        case CAM_FEATURE_STRING: return FeatureType::String;
        case CAM_FEATURE_COMMAND: return FeatureType::Command;
        case CAM_FEATURE_CATEGORY: return FeatureType::Category;
        default: return FeatureType::Register;
    }
}

FeatureAccess accessOf(std::uint32_t code) {
    switch (code) {
        case CAM_FEATURE_ACCESS_RO: return FeatureAccess::ReadOnly;
        case CAM_FEATURE_ACCESS_WO: return FeatureAccess::WriteOnly;
        case CAM_FEATURE_ACCESS_RW: return FeatureAccess::ReadWrite;
        default: return FeatureAccess::NotAvailable;
    }
}

FeatureVisibility visibilityOf(std::uint32_t code) {
    switch (code) {
        case CAM_FEATURE_EXPERT: return FeatureVisibility::Expert;
        case CAM_FEATURE_GURU: return FeatureVisibility::Guru;
        case CAM_FEATURE_INVISIBLE: return FeatureVisibility::Invisible;
        default: return FeatureVisibility::Beginner;
    }
}

FeatureInfo infoOf(const featureNode& node) {
    FeatureInfo info;
    info.name = node.name;
    info.displayName = node.displayName;
    info.category = node.category;
    info.tooltip = node.tooltip;
    info.type = typeOf(node.type);
    info.access = accessOf(node.access);
    info.visibility = visibilityOf(node.visibility);
    return info;
}

// What the feature takes now, as the tail of a refusal: "16..2448 (increment
// 8)", "15..1e+07 us", "one of Off, On"; empty when the camera does not say.
std::string allowed(void* handle, const char* name, bool& outside, double value) {
    featureNode node{};
    featureRange range{};
    outside = false;
    if (MV_CC_GetFeatureNode(handle, name, &node) != CAM_OK || MV_CC_GetFeatureRange(handle, name, &range) != CAM_OK) {
        return "";
    }
    const std::string unit = node.unit[0] != '\0' ? std::string(" ") + node.unit : "";
    if (node.type == CAM_FEATURE_INTEGER) {
        outside = value < static_cast<double>(range.intMinimum) || value > static_cast<double>(range.intMaximum);
        std::string text = std::to_string(range.intMinimum) + ".." + std::to_string(range.intMaximum) + unit;
        if (range.intIncrement > 1) text += " (increment " + std::to_string(range.intIncrement) + ")";
        return text;
    }
    if (node.type == CAM_FEATURE_FLOAT) {
        outside = !(value >= range.floatMinimum && value <= range.floatMaximum);
        std::string text = floatText(range.floatMinimum) + ".." + floatText(range.floatMaximum) + unit;
        if (range.floatIncrement > 0) text += " (increment " + floatText(range.floatIncrement) + ")";
        return text;
    }
    if (node.type == CAM_FEATURE_ENUMERATION) {
        std::vector<std::string> entries;
        return "one of " + entryNames(handle, name, entries);
    }
    return "";
}

// Keeps the sentence for a refused write of `text` to `name` and returns the status.
Status refuseWrite(CameraHaiKangImp& camera, int status, const char* name, const std::string& text,
                   double numeric = NAN) {
    std::string sentence = std::string(name) + "=" + text + " refused: ";
    if (status == CAM_E_VALUE_NOT_ALLOWED) {
        bool outside = false;
        const std::string range = allowed(camera.libraryHandle(), name, outside, numeric);
        if (range.rfind("one of ", 0) == 0 || range.empty()) {
            sentence += range.empty() ? "not a value the camera takes" : "not " + range;
        } else if (outside || std::isnan(numeric)) {
            sentence += "outside " + range;
        } else {
            sentence += "not on the increment of " + range;
        }
    } else {
        sentence += ext::reasonOf(status);
    }
    return refuse(camera, status, sentence);
}

Status refuseRead(CameraHaiKangImp& camera, int status, const char* name) {
    return refuse(camera, status, std::string(name) + " refused: " + ext::reasonOf(status));
}

// Runs a write through the library; on refusal the sentence names `text`.
template <typename Write>
Status write(TevraCamera& object, const char* name, const std::string& text, double numeric, Write call) {
    CameraHaiKangImp* camera = ours(object);
    if (camera == nullptr) return UNSUPPORTED;
    if (name == nullptr) return refuse(*camera, CAM_E_PARAMETER, "a feature without a name refused");
    const int status = call(camera->libraryHandle());
    if (status != CAM_OK) return refuseWrite(*camera, status, name, text, numeric);
    return TevraCamera::OK;
}

template <typename Read>
Status read(TevraCamera& object, const char* name, Read call) {
    CameraHaiKangImp* camera = ours(object);
    if (camera == nullptr) return UNSUPPORTED;
    if (name == nullptr) return refuse(*camera, CAM_E_PARAMETER, "a feature without a name refused");
    const int status = call(camera->libraryHandle());
    if (status != CAM_OK) return refuseRead(*camera, status, name);
    return TevraCamera::OK;
}

}  // namespace

Status listFeatures(TevraCamera& object, std::vector<FeatureInfo>& features) {
    CameraHaiKangImp* camera = ours(object);
    if (camera == nullptr) return UNSUPPORTED;
    void* handle = camera->libraryHandle();
    // Room for most cameras' trees at once: every listing asks the camera
    // whether each node is available now.
    std::vector<featureNode> nodes(kFirstCapacity);
    unsigned count = 0;
    int status = MV_CC_GetFeatureNodes(handle, nodes.data(), static_cast<unsigned>(nodes.size()), &count);
    // The tree may grow between the calls (a selector moved): ask until it fits.
    for (int tries = 0; status == CAM_OK && count > nodes.size() && tries < 3; ++tries) {
        nodes.resize(count);
        status = MV_CC_GetFeatureNodes(handle, nodes.data(), static_cast<unsigned>(nodes.size()), &count);
    }
    if (status != CAM_OK) return refuse(*camera, status, "the feature list refused: " + ext::reasonOf(status));
    nodes.resize(std::min<std::size_t>(count, nodes.size()));
    std::vector<FeatureInfo> listed;
    listed.reserve(nodes.size());
    for (const auto& node : nodes) listed.push_back(infoOf(node));
    features = std::move(listed);
    return TevraCamera::OK;
}

Status getFeatureInfo(TevraCamera& camera, const char* name, FeatureInfo& info) {
    featureNode node{};
    const Status status = read(camera, name, [&](void* h) { return MV_CC_GetFeatureNode(h, name, &node); });
    if (status == TevraCamera::OK) info = infoOf(node);
    return status;
}

Status getFeatureRange(TevraCamera& camera, const char* name, FeatureRange& range) {
    featureNode node{};
    featureRange held{};
    std::vector<std::string> entries;
    const Status status = read(camera, name, [&](void* h) {
        if (int got = MV_CC_GetFeatureNode(h, name, &node)) return got;
        if (int got = MV_CC_GetFeatureRange(h, name, &held)) return got;
        if (node.type == CAM_FEATURE_ENUMERATION) entryNames(h, name, entries);
        return static_cast<int>(CAM_OK);
    });
    if (status != TevraCamera::OK) return status;
    FeatureRange out;
    out.intMinimum = held.intMinimum;
    out.intMaximum = held.intMaximum;
    out.intIncrement = held.intIncrement > 0 ? held.intIncrement : 1;
    out.floatMinimum = held.floatMinimum;
    out.floatMaximum = held.floatMaximum;
    out.floatIncrement = held.floatIncrement;
    out.unit = node.unit;
    out.entries = std::move(entries);
    range = std::move(out);
    return TevraCamera::OK;
}

Status getIntFeature(TevraCamera& camera, const char* name, std::int64_t& value) {
    std::int64_t held = 0;
    const Status status = read(camera, name, [&](void* h) { return MV_CC_GetIntValueByName(h, name, &held); });
    if (status == TevraCamera::OK) value = held;
    return status;
}

Status setIntFeature(TevraCamera& camera, const char* name, std::int64_t value) {
    return write(camera, name, std::to_string(value), static_cast<double>(value),
                 [&](void* h) { return MV_CC_SetIntValueByName(h, name, value); });
}

Status getFloatFeature(TevraCamera& camera, const char* name, double& value) {
    double held = 0;
    const Status status = read(camera, name, [&](void* h) { return MV_CC_GetFloatValueEx(h, name, &held); });
    if (status == TevraCamera::OK) value = held;
    return status;
}

Status setFloatFeature(TevraCamera& camera, const char* name, double value) {
    return write(camera, name, floatText(value), value, [&](void* h) { return MV_CC_SetFloatValueEx(h, name, value); });
}

Status getBoolFeature(TevraCamera& camera, const char* name, bool& value) {
    int held = 0;
    const Status status = read(camera, name, [&](void* h) { return MV_CC_GetBoolValue(h, name, &held); });
    if (status == TevraCamera::OK) value = held != 0;
    return status;
}

Status setBoolFeature(TevraCamera& camera, const char* name, bool value) {
    return write(camera, name, value ? "true" : "false", NAN,
                 [&](void* h) { return MV_CC_SetBoolValue(h, name, value ? 1 : 0); });
}

Status getEnumFeature(TevraCamera& camera, const char* name, std::string& entry) {
    std::string held;
    const Status status = read(camera, name, [&](void* h) {
        return readText([&](char* b, unsigned c, unsigned* l) { return MV_CC_GetEnumValueName(h, name, b, c, l); },
                        held);
    });
    if (status == TevraCamera::OK) entry = std::move(held);
    return status;
}

Status setEnumFeature(TevraCamera& camera, const char* name, const char* entry) {
    return write(camera, name, entry != nullptr ? entry : "(null)", NAN,
                 [&](void* h) { return MV_CC_SetEnumValueByName(h, name, entry); });
}

Status getStringFeature(TevraCamera& camera, const char* name, std::string& value) {
    std::string held;
    const Status status = read(camera, name, [&](void* h) {
        return readText([&](char* b, unsigned c, unsigned* l) { return MV_CC_GetStringValue(h, name, b, c, l); }, held);
    });
    if (status == TevraCamera::OK) value = std::move(held);
    return status;
}

Status setStringFeature(TevraCamera& camera, const char* name, const char* value) {
    return write(camera, name, value != nullptr ? value : "(null)", NAN,
                 [&](void* h) { return MV_CC_SetStringValue(h, name, value); });
}

Status executeCommand(TevraCamera& camera, const char* name) {
    CameraHaiKangImp* ours = ext::ours(camera);
    if (ours == nullptr) return UNSUPPORTED;
    if (name == nullptr) return refuse(*ours, CAM_E_PARAMETER, "a command without a name refused");
    const int status = MV_CC_ExecuteCommand(ours->libraryHandle(), name);
    if (status != CAM_OK) return refuse(*ours, status, std::string(name) + " refused: " + ext::reasonOf(status));
    return TevraCamera::OK;
}

Status getFeature(TevraCamera& camera, const char* name, std::string& value) {
    FeatureInfo info;
    if (Status status = getFeatureInfo(camera, name, info)) return status;
    switch (info.type) {
        case FeatureType::Integer: {
            std::int64_t held = 0;
            const Status status = getIntFeature(camera, name, held);
            if (status == TevraCamera::OK) value = std::to_string(held);
            return status;
        }
        case FeatureType::Float: {
            double held = 0;
            const Status status = getFloatFeature(camera, name, held);
            if (status == TevraCamera::OK) value = floatText(held);
            return status;
        }
        case FeatureType::Boolean: {
            bool held = false;
            const Status status = getBoolFeature(camera, name, held);
            if (status == TevraCamera::OK) value = held ? "true" : "false";
            return status;
        }
        case FeatureType::Enumeration: return getEnumFeature(camera, name, value);
        case FeatureType::String: return getStringFeature(camera, name, value);
        default: return read(camera, name, [](void*) { return static_cast<int>(CAM_E_FEATURE_TYPE); });
    }
}

Status setFeature(TevraCamera& camera, const char* name, const char* value) {
    CameraHaiKangImp* object = ours(camera);
    if (object == nullptr) return UNSUPPORTED;
    if (value == nullptr) {
        return refuse(*object, CAM_E_PARAMETER, std::string(name != nullptr ? name : "(null)") + " refused: no value");
    }
    FeatureInfo info;
    if (Status status = getFeatureInfo(camera, name, info)) return status;
    auto unparsed = [&](const char* kind) {
        bool outside = false;
        const std::string range = allowed(object->libraryHandle(), name, outside, NAN);
        return refuse(*object, CAM_E_VALUE_NOT_ALLOWED,
                      std::string(name) + "=" + value + " refused: not " + kind + (range.empty() ? "" : " (") + range +
                          (range.empty() ? "" : ")"));
    };
    switch (info.type) {
        case FeatureType::Integer: {
            std::int64_t parsed = 0;
            return parseInt(value, parsed) ? setIntFeature(camera, name, parsed) : unparsed("an integer");
        }
        case FeatureType::Float: {
            double parsed = 0;
            return parseFloat(value, parsed) ? setFloatFeature(camera, name, parsed) : unparsed("a number");
        }
        case FeatureType::Boolean: {
            bool parsed = false;
            return parseBool(value, parsed) ? setBoolFeature(camera, name, parsed) : unparsed("true or false");
        }
        case FeatureType::Enumeration: return setEnumFeature(camera, name, value);
        case FeatureType::String: return setStringFeature(camera, name, value);
        default:
            return refuse(*object, CAM_E_FEATURE_TYPE,
                          std::string(name) + "=" + value + " refused: " + ext::reasonOf(CAM_E_FEATURE_TYPE));
    }
}

}  // namespace tevra
