#include "tevrahost/SettingsFile.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <TevraCameraExtensions.h>

#include "tevrahost/StatusText.h"

namespace tevra {
namespace {

bool isValueType(FeatureType type) {
    return type == FeatureType::Integer || type == FeatureType::Float || type == FeatureType::Enumeration ||
           type == FeatureType::Boolean || type == FeatureType::String;
}

// GigE Vision's transport features (Gev...: the stream's host port and
// address, the control channel's privilege, the heartbeat) and the lock a
// host holds while grabbing are the connection's state, set afresh by each
// host that opens the camera, not the camera's set-up.
bool isConnectionState(const FeatureInfo& feature) {
    return feature.name.compare(0, 3, "Gev") == 0 || feature.name == "TLParamsLocked";
}

// SFNC names every selector "...Selector" (TriggerSelector, GainSelector,
// LineSelector), and a camera's description lists it in the category of the
// features it selects.
bool isSelector(const FeatureInfo& feature) {
    const std::string suffix = "Selector";
    return feature.type == FeatureType::Enumeration && feature.name.size() > suffix.size() &&
           feature.name.compare(feature.name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string escaped(const std::string& value) {
    std::string text;
    for (const char c : value) {
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\n') {
            text += "\\n";
        } else {
            text += c;
        }
    }
    return text;
}

bool unescaped(const std::string& text, std::string& value) {
    value.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            value += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': value += '\\'; break;
            case 't': value += '\t'; break;
            case 'n': value += '\n'; break;
            default: return false;
        }
    }
    return true;
}

std::string refusalOf(TevraCamera& camera, Status status) {
    const std::string sentence = lastRefusal(camera);
    return sentence.empty() ? statusText(status) : sentence;
}

// One pass over `settings`: what the camera refused.
std::vector<RefusedSetting> applyOnce(TevraCamera& camera, const std::vector<SavedSetting>& settings) {
    std::vector<RefusedSetting> refused;
    for (const SavedSetting& setting : settings) {
        std::string held;
        if (getFeature(camera, setting.name.c_str(), held) == TevraCamera::OK && held == setting.value) continue;
        const Status status = setFeature(camera, setting.name.c_str(), setting.value.c_str());
        if (status != TevraCamera::OK) refused.push_back({setting.name, setting.value, refusalOf(camera, status)});
    }
    return refused;
}

// Each of `features` that is readable and writable now, with its value.
void appendValues(TevraCamera& camera, const std::vector<FeatureInfo>& features, std::vector<SavedSetting>& out) {
    for (const FeatureInfo& feature : features) {
        FeatureInfo now;
        std::string value;
        if (getFeatureInfo(camera, feature.name.c_str(), now) != TevraCamera::OK ||
            now.access != FeatureAccess::ReadWrite ||
            getFeature(camera, feature.name.c_str(), value) != TevraCamera::OK) {
            continue;
        }
        out.push_back({feature.name, value});
    }
}

// As GenICam persistence files do: for each entry of `selector`, the selector
// set to it and then what it selects, and at the end the selector as it was
// (the camera is left so).
void appendSelected(TevraCamera& camera, const std::string& selector, const std::vector<FeatureInfo>& features,
                    std::vector<SavedSetting>& out) {
    std::string original;
    FeatureRange range;
    if (getFeature(camera, selector.c_str(), original) != TevraCamera::OK ||
        getFeatureRange(camera, selector.c_str(), range) != TevraCamera::OK) {
        appendValues(camera, features, out);
        return;
    }
    for (const std::string& entry : range.entries) {
        if (entry != original && setEnumFeature(camera, selector.c_str(), entry.c_str()) != TevraCamera::OK) continue;
        out.push_back({selector, entry});
        appendValues(camera, features, out);
        if (entry != original) setEnumFeature(camera, selector.c_str(), original.c_str());
    }
    out.push_back({selector, original});
}

Status selectUserSet(TevraCamera& camera, unsigned number, std::string& error) {
    FeatureRange range;
    if (getFeatureRange(camera, "UserSetSelector", range) != TevraCamera::OK) {
        error = "the camera has no user sets (no UserSetSelector)";
        return TevraCamera::NOT_FOUND;
    }
    const std::string entry = number == 0 ? "Default" : "UserSet" + std::to_string(number);
    const Status status = setEnumFeature(camera, "UserSetSelector", entry.c_str());
    if (status != TevraCamera::OK) error = refusalOf(camera, status);
    return status;
}

Status runUserSetCommand(TevraCamera& camera, unsigned number, const char* command, std::string& error) {
    if (const Status status = selectUserSet(camera, number, error)) return status;
    const Status status = executeCommand(camera, command);
    if (status != TevraCamera::OK) error = refusalOf(camera, status);
    return status;
}

}  // namespace

Status readSettings(TevraCamera& camera, std::vector<SavedSetting>& settings) {
    std::vector<FeatureInfo> features;
    if (const Status status = listFeatures(camera, features)) return status;
    // Per category in the order of the description, its selectors first.
    std::vector<std::string> categories;
    std::map<std::string, std::vector<FeatureInfo>> selectors;
    std::map<std::string, std::vector<FeatureInfo>> selected;
    for (const FeatureInfo& feature : features) {
        if (!isValueType(feature.type) || feature.access != FeatureAccess::ReadWrite || isConnectionState(feature)) {
            continue;
        }
        if (selectors.count(feature.category) == 0 && selected.count(feature.category) == 0) {
            categories.push_back(feature.category);
        }
        (isSelector(feature) ? selectors : selected)[feature.category].push_back(feature);
    }
    std::vector<SavedSetting> ordered;
    for (const std::string& category : categories) {
        const std::vector<FeatureInfo>& categorySelectors = selectors[category];
        if (categorySelectors.empty()) {
            appendValues(camera, selected[category], ordered);
            continue;
        }
        // The others as they are; the first selector is walked through.
        appendValues(camera, {categorySelectors.begin() + 1, categorySelectors.end()}, ordered);
        appendSelected(camera, categorySelectors.front().name, selected[category], ordered);
    }
    settings = std::move(ordered);
    return TevraCamera::OK;
}

std::string settingsText(const std::vector<SavedSetting>& settings, const std::string& serial) {
    std::string text = "# Settings of camera " + escaped(serial) + ", as tevracam settings save wrote them.\n" +
                       "# One feature per line: Name<TAB>Value, loaded in this order.\n";
    for (const SavedSetting& setting : settings) text += setting.name + "\t" + escaped(setting.value) + "\n";
    return text;
}

bool parseSettings(const std::string& text, std::vector<SavedSetting>& settings, std::string& error) {
    std::vector<SavedSetting> parsed;
    std::istringstream lines(text);
    std::string line;
    for (unsigned number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        SavedSetting setting;
        if (tab == 0 || tab == std::string::npos || !unescaped(line.substr(tab + 1), setting.value)) {
            error = "line " + std::to_string(number) + " is not Name<TAB>Value: " + line;
            return false;
        }
        setting.name = line.substr(0, tab);
        parsed.push_back(std::move(setting));
    }
    settings = std::move(parsed);
    return true;
}

std::vector<RefusedSetting> applySettings(TevraCamera& camera, const std::vector<SavedSetting>& settings) {
    // The whole list again, so that each value is written under the
    // selectors that precede it; what already holds is skipped.
    if (applyOnce(camera, settings).empty()) return {};
    return applyOnce(camera, settings);
}

bool saveSettingsFile(TevraCamera& camera, const std::string& path, std::string& error) {
    std::vector<SavedSetting> settings;
    if (const Status status = readSettings(camera, settings)) {
        error = "reading the features failed: " + refusalOf(camera, status);
        return false;
    }
    const std::string temporary = path + ".partial";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << settingsText(settings, camera.getSerialNumber());
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            error = "cannot write " + path;
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool loadSettingsFile(TevraCamera& camera, const std::string& path, std::vector<RefusedSetting>& refused,
                      std::string& error) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<SavedSetting> settings;
    if (!parseSettings(text.str(), settings, error)) {
        error = path + ": " + error;
        return false;
    }
    refused = applySettings(camera, settings);
    return true;
}

Status saveUserSet(TevraCamera& camera, unsigned number, std::string& error) {
    if (number == 0) {
        error = "user set 0 is the factory Default, which cannot be saved";
        return TevraCamera::NOT_FOUND;
    }
    return runUserSetCommand(camera, number, "UserSetSave", error);
}

Status loadUserSet(TevraCamera& camera, unsigned number, std::string& error) {
    return runUserSetCommand(camera, number, "UserSetLoad", error);
}

}  // namespace tevra
