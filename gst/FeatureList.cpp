#include "FeatureList.h"

namespace tevragst {
namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool parseFeatureList(const std::string& text, std::vector<FeatureSetting>& settings, std::string& problem) {
    // Split on the commas that are not escaped, unescaping as we go.
    std::vector<std::string> entries(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            if (i + 1 == text.size() || (text[i + 1] != ',' && text[i + 1] != '\\')) {
                problem = "features: a backslash stands only before a comma or a backslash (in '" + text + "')";
                return false;
            }
            entries.back() += text[++i];
        } else if (text[i] == ',') {
            entries.emplace_back();
        } else {
            entries.back() += text[i];
        }
    }
    std::vector<FeatureSetting> parsed;
    for (const std::string& entry : entries) {
        if (trimmed(entry).empty() && entries.size() == 1) break;  // an empty text: nothing to set
        const auto equals = entry.find('=');
        const std::string name = trimmed(entry.substr(0, equals));
        if (equals == std::string::npos || name.empty()) {
            problem = "features: '" + trimmed(entry) + "' is not NAME=VALUE (in '" + text + "')";
            return false;
        }
        parsed.push_back({name, trimmed(entry.substr(equals + 1))});
    }
    settings = std::move(parsed);
    return true;
}

}  // namespace tevragst
