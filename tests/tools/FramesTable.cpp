#include "FramesTable.h"

#include <fstream>
#include <set>
#include <sstream>

namespace tevratest {

const char* const kFramesHeader =
    "file,frame_id,device_timestamp_ns,host_monotonic_ns,host_realtime_ns,width,height,pixel_format,"
    "lost_since_previous";

namespace {

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

bool number(const std::string& text, unsigned long long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoull(text);
    return true;
}

}  // namespace

FramesTable readFramesTable(const std::filesystem::path& file) {
    FramesTable table;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        table.problem = "cannot read " + file.string();
        return table;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    if (!all.empty() && all.back() != '\n') table.problem = "the last line is not whole";
    std::istringstream lines(all);
    std::getline(lines, table.header);
    for (std::string line; std::getline(lines, line);) {
        const auto fields = fieldsOf(line);
        FrameRow row;
        unsigned long long values[7] = {};
        const bool whole = fields.size() == 9 && number(fields[1], values[0]) &&
                           (fields[2].empty() || number(fields[2], values[1])) && number(fields[3], values[2]) &&
                           number(fields[4], values[3]) && number(fields[5], values[4]) &&
                           number(fields[6], values[5]) && !fields[7].empty() && number(fields[8], values[6]);
        if (!whole) {
            if (table.problem.empty()) table.problem = "not a whole row: '" + line + "'";
            continue;
        }
        row.file = fields[0];
        row.frameId = values[0];
        row.hasDeviceTimestamp = !fields[2].empty();
        row.deviceTimestampNs = values[1];
        row.hostMonotonicNs = static_cast<long long>(values[2]);
        row.hostRealtimeNs = static_cast<long long>(values[3]);
        row.width = static_cast<unsigned>(values[4]);
        row.height = static_cast<unsigned>(values[5]);
        row.pixelFormat = fields[7];
        row.lost = values[6];
        table.rows.push_back(row);
    }
    return table;
}

std::string framesTableProblem(const std::filesystem::path& directory, const std::string& serial) {
    const FramesTable table = readFramesTable(directory / (serial + "-frames.csv"));
    if (!table.problem.empty()) return table.problem;
    if (table.header != kFramesHeader) return "header '" + table.header + "'";
    std::set<std::string> named;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const FrameRow& row = table.rows[i];
        if (!std::filesystem::is_regular_file(directory / row.file)) return "row of a missing file " + row.file;
        if (!named.insert(row.file).second) return row.file + " in two rows";
        if (i > 0 && row.frameId <= table.rows[i - 1].frameId) return "rows out of frame order at " + row.file;
    }
    return "";
}

}  // namespace tevratest
