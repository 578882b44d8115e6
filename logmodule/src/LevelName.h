#pragma once

// TEVRA_LOG_LEVEL: the level it names, and the line that reports a value that
// names none.

#include <optional>
#include <string>
#include <string_view>

#include "tevralog/TevraLog.h"

namespace tevralog {

// debug, warn, warning, error, off in any ASCII letter case; nothing for any
// other value.
std::optional<Level> levelFromName(std::string_view name);

// The threshold TEVRA_LOG_LEVEL asks for: Warn when it is unset, empty or
// unknown. An unknown value is reported on stderr, quoted, cut to a readable
// length and with its non-printable bytes escaped.
Level levelFromEnvironment();

// The report for an unknown value, without its line end.
std::string unknownLevelReport(std::string_view value);

}  // namespace tevralog
