#include "CallRecorder.h"

#include <map>
#include <mutex>

#include "CallObserver.h"

namespace camtest::detail {
namespace {

struct ArmedFault {
    unsigned remaining = 0;
    int status = 0;
};

class CallRecorder final : public camsdk::CallObserver {
public:
    int enter(const char* function, const Detail& detail) override {
        std::function<int(const char*)> hook;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++total;
            auto it = counts.find(std::string_view(function));
            if (it == counts.end()) it = counts.emplace(function, 0).first;
            ++it->second;
            if (recording) {
                std::string line(function);
                const std::string text = detail.text();
                if (!text.empty()) line += " " + text;
                log.push_back(std::move(line));
            }
            auto fault = faults.find(std::string_view(function));
            if (fault != faults.end() && fault->second.remaining > 0) {
                --fault->second.remaining;
                return fault->second.status;
            }
            hook = faultHook;
        }
        return hook ? hook(function) : 0;  // called unlocked: the hook may call camtest itself
    }

    bool listDevices(deviceList& list) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (!rawActive) return false;
        // Valid on the calling thread until its next MV_CC_EnumDevices, as the
        // front's own records are.
        thread_local std::vector<deviceRecord> listed;
        listed.clear();
        listed.reserve(rawRecords.size());
        for (const auto& record : rawRecords) {
            if (record) listed.push_back(*record);
        }
        std::size_t next = 0;
        for (std::size_t i = 0; i < rawRecords.size() && i < CAM_MAX_DEVICES; ++i) {
            list.devices[i] = rawRecords[i] ? &listed[next++] : nullptr;
        }
        list.deviceCount = rawCount;
        return true;
    }

    std::mutex mutex;
    std::map<std::string, unsigned, std::less<>> counts;
    unsigned total = 0;
    std::map<std::string, ArmedFault, std::less<>> faults;
    std::function<int(const char*)> faultHook;
    bool recording = false;
    std::vector<std::string> log;
    bool rawActive = false;
    std::uint32_t rawCount = 0;
    std::vector<std::optional<deviceRecord>> rawRecords;
};

// Never destroyed: the front may still call it during a host's exit.
CallRecorder& recorder() {
    static CallRecorder& instance = *new CallRecorder;
    return instance;
}

// Watching from the moment the library is loaded, so that every call counts.
[[maybe_unused]] const bool installed = [] {
    camsdk::setCallObserver(&recorder());
    return true;
}();

}  // namespace

void armFault(const std::string& function, unsigned count, int status) {
    std::lock_guard<std::mutex> lock(recorder().mutex);
    recorder().faults[function] = ArmedFault{count, status};
}

void setFaultHook(std::function<int(const char*)> hook) {
    std::lock_guard<std::mutex> lock(recorder().mutex);
    recorder().faultHook = std::move(hook);
}

void clearFaults() {
    std::lock_guard<std::mutex> lock(recorder().mutex);
    recorder().faults.clear();
    recorder().faultHook = nullptr;
}

unsigned callCount(const std::string& function) {
    std::lock_guard<std::mutex> lock(recorder().mutex);
    if (function.empty()) return recorder().total;
    auto it = recorder().counts.find(function);
    return it == recorder().counts.end() ? 0 : it->second;
}

void setRecording(bool on) {
    std::lock_guard<std::mutex> lock(recorder().mutex);
    recorder().recording = on;
}

std::vector<std::string> recordedCalls() {
    std::lock_guard<std::mutex> lock(recorder().mutex);
    return recorder().log;
}

void resetCallCounts() {
    std::lock_guard<std::mutex> lock(recorder().mutex);
    recorder().counts.clear();
    recorder().total = 0;
    recorder().log.clear();
}

void setRawDevices(std::uint32_t count, std::vector<std::optional<deviceRecord>> records) {
    std::lock_guard<std::mutex> lock(recorder().mutex);
    recorder().rawCount = count;
    recorder().rawRecords = std::move(records);
    recorder().rawActive = true;
}

void clearRawDevices() {
    std::lock_guard<std::mutex> lock(recorder().mutex);
    recorder().rawActive = false;
    recorder().rawCount = 0;
    recorder().rawRecords.clear();
}

void resetRecorder() {
    clearRawDevices();
    std::lock_guard<std::mutex> lock(recorder().mutex);
    recorder().counts.clear();
    recorder().total = 0;
    recorder().faults.clear();
    recorder().faultHook = nullptr;
    recorder().recording = false;
    recorder().log.clear();
}

}  // namespace camtest::detail
