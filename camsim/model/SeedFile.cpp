#include "SeedFile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace camsim {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Decimal or 0x-prefixed hexadecimal, the whole text; a leading '-' when
// `allowNegative`.
bool parseNumber(const std::string& text, bool allowNegative, std::uint64_t& out, bool& negative) {
    std::string digits = text;
    negative = false;
    if (allowNegative && !digits.empty() && digits[0] == '-') {
        negative = true;
        digits.erase(0, 1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.erase(0, 2);
    }
    if (digits.empty()) return false;
    for (const char c : digits)
        if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(digits.c_str(), &end, base);
    return errno == 0 && end != nullptr && *end == '\0';
}

struct Layout {
    const char* name;
    unsigned bytes;
    bool bigEndian;
};

constexpr Layout kLayouts[] = {{"u8", 1, true},    {"be16", 2, true}, {"le16", 2, false}, {"be32", 4, true},
                               {"le32", 4, false}, {"be64", 8, true}, {"le64", 8, false}};

bool findLayout(const std::string& name, Layout& out) {
    for (const auto& layout : kLayouts)
        if (name == layout.name) {
            out = layout;
            return true;
        }
    return false;
}

// A register value in `layout`; false with the reason when it does not fit.
bool encodeValue(const std::string& text, const Layout& layout, std::vector<std::uint8_t>& bytes, std::string& why) {
    std::uint64_t magnitude = 0;
    bool negative = false;
    if (!parseNumber(text, true, magnitude, negative)) {
        why = "not a number: '" + text + "'";
        return false;
    }
    const unsigned bits = layout.bytes * 8;
    const std::uint64_t top = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    const std::uint64_t lowest = bits == 64 ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << (bits - 1));
    if ((!negative && magnitude > top) || (negative && magnitude > lowest)) {
        why = "'" + text + "' does not fit in " + layout.name;
        return false;
    }
    const std::uint64_t value = negative ? (~magnitude + 1) & top : magnitude;
    bytes.resize(layout.bytes);
    for (unsigned i = 0; i < layout.bytes; ++i) {
        const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
        bytes[layout.bigEndian ? layout.bytes - 1 - i : i] = byte;
    }
    return true;
}

// The value part without its comment; a quoted text keeps any '#' inside.
std::string withoutComment(const std::string& value) {
    const std::string start = trimmed(value);
    if (!start.empty() && start[0] == '"') {
        const auto close = start.find('"', 1);
        if (close != std::string::npos) return start.substr(0, close + 1);
        return start;
    }
    return trimmed(start.substr(0, start.find('#')));
}

bool parseLine(const std::string& raw, int number, std::vector<SeedEntry>& entries, std::string& why) {
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') return true;
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
        why = "expected NAME=VALUE or ADDRESS=VALUE";
        return false;
    }
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = withoutComment(line.substr(equals + 1));
    if (key.empty()) {
        why = "nothing before '='";
        return false;
    }
    if (value.empty()) {
        why = "no value after '='";
        return false;
    }
    SeedEntry entry;
    entry.line = number;
    if (std::isdigit(static_cast<unsigned char>(key[0]))) {
        entry.isRegister = true;
        const auto slash = key.find('/');
        const std::string addressText = trimmed(key.substr(0, slash));
        bool negative = false;
        if (!parseNumber(addressText, false, entry.address, negative)) {
            why = "not an address: '" + addressText + "'";
            return false;
        }
        if (value[0] == '"') {
            if (value.size() < 2 || value.back() != '"') {
                why = "text without its closing '\"'";
                return false;
            }
            if (slash != std::string::npos) {
                why = "a text takes no layout";
                return false;
            }
            entry.bytes.assign(value.begin() + 1, value.end() - 1);
            entry.bytes.push_back(0);
        } else {
            Layout layout = kLayouts[3];
            if (slash != std::string::npos && !findLayout(trimmed(key.substr(slash + 1)), layout)) {
                why =
                    "unknown layout '" + trimmed(key.substr(slash + 1)) + "' (u8, be16, le16, be32, le32, be64, le64)";
                return false;
            }
            if (!encodeValue(value, layout, entry.bytes, why)) return false;
        }
    } else {
        for (const char c : key)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
                why = "not a feature name: '" + key + "'";
                return false;
            }
        entry.feature = key;
        entry.value = value;
    }
    entries.push_back(std::move(entry));
    return true;
}

}  // namespace

bool parseSeed(const std::string& text, std::vector<SeedEntry>& entries, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string why;
        if (!parseLine(line, number, entries, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

bool readSeedFile(const std::string& path, std::vector<SeedEntry>& entries, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!parseSeed(text.str(), entries, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace camsim
