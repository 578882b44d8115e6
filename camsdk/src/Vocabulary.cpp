#include "Vocabulary.h"

#include <cstring>
#include <string>
#include <utility>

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

// Never destroyed, like the library's other tables: read during a host's exit.
const std::vector<FeatureVocabulary>& table() {
    static const auto& instance = *new std::vector<FeatureVocabulary>{
        {"TriggerMode", {{{0, "Off"}, {1, "On"}}}},
        {"TriggerSource",
         {{{0, "Line0"}, {1, "Line1"}, {2, "Line2"}, {3, "Line3"}, {7, "Software"}, {13, "Source13"}}}},
        {"ExposureMode", {{{0, "Timed"}}}},
        {"ExposureAuto", {{{0, "Off"}, {1, "Once"}, {2, "Continuous"}}}},
        {"GainAuto", {{{0, "Off"}, {1, "Once"}, {2, "Continuous"}}}},
        {"PixelFormat", {pixelFormatWords(), true}},
    };
    return instance;
}

}  // namespace

const Vocabulary* vocabularyOf(const char* feature) {
    for (const auto& entry : table()) {
        if (std::strcmp(entry.feature, feature) == 0) return &entry.vocabulary;
    }
    return nullptr;
}

}  // namespace camsdk
