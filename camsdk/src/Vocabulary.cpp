#include "Vocabulary.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "tevracamsdk/CameraLibrary.h"
#include "tevracamsdk/PixelFormats.h"

namespace camsdk {
namespace {

struct FeatureVocabulary {
    const char* feature;
    Vocabulary vocabulary;
};

std::vector<VocabularyWord> pixelFormatWords() {
    std::vector<VocabularyWord> words;
    for (const auto& entry : CAM_PIXEL_FORMAT_NAMES) words.push_back({entry.code, entry.name});
    return words;
}

Vocabulary autoWords() {
    return {{{CAM_AUTO_OFF, "Off"}, {CAM_AUTO_ONCE, "Once"}, {CAM_AUTO_CONTINUOUS, "Continuous"}}};
}

// Never destroyed, like the library's other tables: read during a host's exit.
const std::vector<FeatureVocabulary>& table() {
    static const auto& instance = *new std::vector<FeatureVocabulary>{
        {"TriggerMode", {{{CAM_TRIGGER_MODE_OFF, "Off"}, {CAM_TRIGGER_MODE_ON, "On"}}}},
        {"TriggerSource",
         {{{CAM_TRIGGER_SOURCE_LINE0, "Line0"},
           {CAM_TRIGGER_SOURCE_LINE1, "Line1"},
           {CAM_TRIGGER_SOURCE_LINE2, "Line2"},
           {CAM_TRIGGER_SOURCE_LINE3, "Line3"},
           {CAM_TRIGGER_SOURCE_SOFTWARE, "Software"},
           {CAM_TRIGGER_SOURCE_13, "Source13"}}}},
        {"ExposureMode", {{{CAM_EXPOSURE_MODE_TIMED, "Timed"}}}},
        {"ExposureAuto", autoWords()},
        {"GainAuto", autoWords()},
        {"PixelFormat", {pixelFormatWords(), true}},
    };
    return instance;
}

const EnumEntry* entryNamed(const FeatureInfo& info, const char* name) {
    for (const auto& entry : info.entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

const EnumEntry* entryValued(const FeatureInfo& info, std::int64_t value) {
    for (const auto& entry : info.entries) {
        if (entry.value == value) return &entry;
    }
    return nullptr;
}

const VocabularyWord* wordNamed(const std::vector<VocabularyWord>& words, const std::string& name) {
    for (const auto& word : words) {
        if (name == word.name) return &word;
    }
    return nullptr;
}

const VocabularyWord* wordValued(const std::vector<VocabularyWord>& words, std::uint32_t value) {
    for (const auto& word : words) {
        if (word.value == value) return &word;
    }
    return nullptr;
}

}  // namespace

const Vocabulary* vocabularyOf(const char* feature) {
    for (const auto& entry : table()) {
        if (std::strcmp(entry.feature, feature) == 0) return &entry.vocabulary;
    }
    return nullptr;
}

bool hasStandardNames(const FeatureInfo& info, const Vocabulary& vocabulary) {
    for (const auto& entry : info.entries) {
        if (wordNamed(vocabulary.words, entry.name) != nullptr) return true;
    }
    return false;
}

const EnumEntry* entryFor(const FeatureInfo& info, const Vocabulary* vocabulary, std::uint32_t value) {
    if (vocabulary == nullptr) return entryValued(info, value);  // no vocabulary: the camera's own integers
    const auto& words = vocabulary->words;
    const VocabularyWord* word = wordValued(words, value);
    if (word == nullptr) return nullptr;
    if (const EnumEntry* named = entryNamed(info, word->name)) return named;
    if (vocabulary->universalValues) return entryValued(info, value);
    if (hasStandardNames(info, *vocabulary)) return nullptr;
    const EnumEntry* byValue = entryValued(info, value);
    // Never an entry that bears the standard name of another of our values.
    if (byValue != nullptr && wordNamed(words, byValue->name) != nullptr) return nullptr;
    return byValue;
}

bool valueFor(const FeatureInfo& info, const Vocabulary& vocabulary, const EnumEntry& current, std::uint32_t& value) {
    const auto& words = vocabulary.words;
    if (const VocabularyWord* named = wordNamed(words, current.name)) {
        value = named->value;
        return true;
    }
    if (current.value < 0 || current.value > std::numeric_limits<std::uint32_t>::max()) return false;
    const VocabularyWord* word = wordValued(words, static_cast<std::uint32_t>(current.value));
    if (word == nullptr) return false;
    if (!vocabulary.universalValues && hasStandardNames(info, vocabulary)) return false;
    value = word->value;
    return true;
}

}  // namespace camsdk
