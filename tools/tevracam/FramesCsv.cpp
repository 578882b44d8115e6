#include "FramesCsv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <tevrahost/PixelFormatNames.h>

namespace tevracam {

std::string framesCsvHeader() {
    return "file,frame_id,device_timestamp_ns,host_monotonic_ns,host_realtime_ns,width,height,pixel_format,"
           "lost_since_previous\n";
}

std::string framesCsvRow(const std::string& fileName, const tevra::FrameInfo& info) {
    char deviceTime[24] = "";
    if (info.hasDeviceTimestamp) std::snprintf(deviceTime, sizeof deviceTime, "%" PRIu64, info.deviceTimestampNs);
    char fields[160];
    std::snprintf(fields, sizeof fields, ",%" PRIu64 ",%s,%" PRId64 ",%" PRId64 ",%" PRIu32 ",%" PRIu32 ",",
                  info.frameId, deviceTime, info.hostMonotonicNs, info.hostRealtimeNs, info.width, info.height);
    // File names are made of [A-Za-z0-9._-] only (frameFileName) and PFNC
    // names hold no comma, so no field needs quoting.
    return fileName + fields + tevra::pixelFormatCodeName(info.pixelFormat) + "," +
           std::to_string(info.lostSincePrevious) + "\n";
}

bool FramesCsv::create(const std::filesystem::path& file, std::string& why) {
    std::lock_guard<std::mutex> lock(mutex);
    path = file;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = std::string("cannot create it: ") + std::strerror(errno);
        return false;
    }
    ::close(fd);
    failure.clear();
    length = 0;
    return append(framesCsvHeader(), why);
}

bool FramesCsv::add(std::uint64_t index, std::string row, std::string& why) {
    return settle(index, std::move(row), why);
}

bool FramesCsv::skip(std::uint64_t index, std::string& why) { return settle(index, std::nullopt, why); }

bool FramesCsv::settle(std::uint64_t index, std::optional<std::string> row, std::string& why) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!failure.empty()) {
        why = failure;
        return false;
    }
    waiting[index] = std::move(row);
    return writeReady(false, why);
}

bool FramesCsv::finish(std::string& why) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!failure.empty()) {
        why = failure;
        return false;
    }
    return writeReady(true, why);
}

std::uint64_t FramesCsv::rows() const {
    std::lock_guard<std::mutex> lock(mutex);
    return rowCount;
}

// The rows that may go out now, in one write: those that follow on from
// `nextIndex` without a gap, or with `all` every one still waiting.
bool FramesCsv::writeReady(bool all, std::string& why) {
    std::string text;
    std::uint64_t added = 0;
    auto it = waiting.begin();
    while (it != waiting.end() && (all || it->first == nextIndex)) {
        if (it->second) {
            text += *it->second;
            ++added;
        }
        nextIndex = it->first + 1;
        it = waiting.erase(it);
    }
    if (text.empty()) return true;
    if (!append(text, why)) return false;
    rowCount += added;
    return true;
}

// Opened for each write and closed again: a file held open for writing
// through the whole run would keep its file system from being remounted
// read-only meanwhile.
bool FramesCsv::append(const std::string& text, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        failure = std::string("cannot open it: ") + std::strerror(errno);
        why = failure;
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            failure = std::string("writing failed: ") + std::strerror(wrote < 0 ? errno : ENOSPC);
            // A torn row would describe a file only in part.
            if (done != 0 && ::ftruncate(fd, length) != 0) failure += " (and cutting back the torn row failed)";
            ::close(fd);
            why = failure;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (::close(fd) != 0) {
        failure = std::string("closing it failed: ") + std::strerror(errno);
        why = failure;
        return false;
    }
    length += static_cast<long long>(text.size());
    return true;
}

}  // namespace tevracam
