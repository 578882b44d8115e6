#pragma once

// A camera's settings saved to a text file and loaded back, as GenICam's
// persistence files do it: one "Name<TAB>Value" line per feature that is
// readable and writable now, in an order that loads back. Each category's
// selectors come before the features they select (SFNC names them
// "...Selector" and lists them with those features); its first selector is set
// to each of its entries in turn, each followed by the category's values under
// it, and last to the value it held. GigE Vision's transport features (Gev...)
// and TLParamsLocked are left out: each host sets them for its own connection.
// Lines starting with '#' are comments. Values are getFeature's text; a backslash,
// tab or line break in a string is written as a backslash followed by a
// backslash, 't' or 'n'.
//
// Loading writes each line with setFeature, skipping a value the camera
// already holds; when anything was refused, the whole list once more (a value
// may be allowed only once a later one is loaded: ExposureTime after
// ExposureAuto Off, Width after OffsetX 0). What stays refused is reported,
// never fatal.
//
// The camera's own user sets (UserSetSelector, UserSetSave, UserSetLoad) are
// the other way to keep a set-up, inside the camera.

#include <string>
#include <vector>

#include <TevraCamera.h>

#include "Export.h"

namespace tevra {

// One feature's value as a settings file holds it.
struct SavedSetting {
    std::string name;   // the feature's name
    std::string value;  // as getFeature gives it
};

// A line of a settings file that the camera would not take.
struct RefusedSetting {
    std::string name;    // the feature's name
    std::string value;   // the value the file holds
    std::string reason;  // lastRefusal's sentence, or the status when it has none
};

// The settings of the open camera, in load order. Walks its selectors through
// their entries and leaves them as they were.
TEVRA_HOST_EXPORT Status readSettings(TevraCamera& camera, std::vector<SavedSetting>& settings);

// The file's text for `settings`, with a comment line naming `serial`.
TEVRA_HOST_EXPORT std::string settingsText(const std::vector<SavedSetting>& settings, const std::string& serial);

// The settings of a file's text; false with `error` naming the first line that
// is neither a comment, blank, nor "Name<TAB>Value".
TEVRA_HOST_EXPORT bool parseSettings(const std::string& text, std::vector<SavedSetting>& settings, std::string& error);

// Writes `settings` in order (see above); what the camera refused in the end.
TEVRA_HOST_EXPORT std::vector<RefusedSetting> applySettings(TevraCamera& camera,
                                                            const std::vector<SavedSetting>& settings);

// readSettings and settingsText into `path` (written whole under a temporary
// name, then renamed). False with `error` saying what failed.
TEVRA_HOST_EXPORT bool saveSettingsFile(TevraCamera& camera, const std::string& path, std::string& error);

// Reads `path` and applies it; `refused` as applySettings gives it. A file
// that cannot be read or parsed applies nothing and gives false, with `error`
// saying why.
TEVRA_HOST_EXPORT bool loadSettingsFile(TevraCamera& camera, const std::string& path,
                                        std::vector<RefusedSetting>& refused, std::string& error);

// Saves the camera's current settings into its user set `number` (UserSet1,
// UserSet2, ...; 0 is the factory Default, which loads but never saves), or
// loads them from it. A camera without user sets, or without that one, gives a
// status other than OK with `error` naming the entries it has.
TEVRA_HOST_EXPORT Status saveUserSet(TevraCamera& camera, unsigned number, std::string& error);
TEVRA_HOST_EXPORT Status loadUserSet(TevraCamera& camera, unsigned number, std::string& error);

}  // namespace tevra
