#include "LineTrigger.h"

#include "Log.h"

namespace camsdk {
namespace {

// Writes entry `wanted` of enumeration `name` unless the camera lacks the
// feature or the entry, or holds it already.
void writeEntryNamed(Device& device, FeatureNames& names, const char* name, const std::string& wanted) {
    FeatureInfo info;
    if (device.describe(name, info) != CAM_OK || info.kind != FeatureKind::Enumeration) return;
    EnumEntry held;
    if (device.readEnum(name, held) == CAM_OK && held.name == wanted) return;
    for (const auto& entry : info.entries) {
        if (entry.name != wanted) continue;
        const int status = info.writable ? device.writeEnum(name, entry) : CAM_E_NOT_WRITABLE;
        if (status != CAM_OK) {
            logWarning("%s: %s %s refused (%s)", names.cameraName.c_str(), name, quotedForLog(wanted).c_str(),
                       MV_CC_StatusName(status));
        }
        return;
    }
    logWarning("%s: %s has no entry %s; it offers %s", names.cameraName.c_str(), name, quotedForLog(wanted).c_str(),
               offeredEntries(device, name).c_str());
}

}  // namespace

void prepareLineTrigger(Device& device, FeatureNames& names, std::uint32_t line) {
    // TriggerActivation sits under the trigger selector, which the TriggerSource
    // write left on the frame-start trigger.
    writeEntryNamed(device, names, "TriggerActivation", "RisingEdge");
    const std::string lineEntry = "Line" + std::to_string(line);
    FeatureInfo selector;
    if (device.describe("LineSelector", selector) != CAM_OK) return;
    writeEntryNamed(device, names, "LineSelector", lineEntry);
    EnumEntry held;
    if (device.readEnum("LineSelector", held) != CAM_OK || held.name != lineEntry) return;
    writeEntryNamed(device, names, "LineMode", "Input");
}

std::string offeredEntries(Device& device, const char* name) {
    FeatureInfo info;
    if (device.describe(name, info) != CAM_OK || info.kind != FeatureKind::Enumeration) return "(none readable)";
    std::string list;
    for (const auto& entry : info.entries) list += (list.empty() ? "" : ", ") + entry.name;
    return list.empty() ? "(no entry)" : list;
}

}  // namespace camsdk
