#pragma once

// The `features` property of tevracamsrc: camera features by GenICam name,
// "Width=640,BinningHorizontal=2", written in that order at start.
//
// Entries are separated by commas; spaces around names and values are
// dropped; a value that holds a comma or a backslash writes it as "\," or
// "\\" (a DeviceUserID "line 3, left" is "DeviceUserID=line 3\, left").

#include <string>
#include <vector>

namespace tevragst {

struct FeatureSetting {
    std::string name;
    std::string value;
};

// The settings of `text` (none for an empty text). False, with `problem`
// naming the entry, for an entry without a name or without '=', or a text
// that ends in a lone backslash.
bool parseFeatureList(const std::string& text, std::vector<FeatureSetting>& settings, std::string& problem);

}  // namespace tevragst
