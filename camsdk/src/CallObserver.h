#pragma once

// A watcher of every MV_CC_ call. A host never has one: the front checks a
// single atomic pointer per call and goes on. The test-control library
// (camtest) installs one to count, record and fail calls and to hand out raw
// device lists.

#include <atomic>
#include <string>

#include "tevracamsdk/CameraLibrary.h"

namespace camsdk {

class CallObserver {
public:
    // The call's feature name and value, formatted only when asked for.
    class Detail {
    public:
        virtual std::string text() const = 0;

    protected:
        ~Detail() = default;
    };

    // Before the call does anything: 0 lets it run; anything else is the
    // status it returns at once (MV_CC_DestroyHandle still releases its handle).
    virtual int enter(const char* function, const Detail& detail) = 0;

    // MV_CC_EnumDevices, after its parameter check: true when the observer
    // filled `list` itself instead of the providers.
    virtual bool listDevices(deviceList& list) = 0;

protected:
    ~CallObserver() = default;
};

// Installs `observer` (null removes it). An observer must outlive every call
// that may still see it: installed ones are never destroyed.
CAMSDK_API void setCallObserver(CallObserver* observer);

namespace detail {
extern std::atomic<CallObserver*> installedObserver;
}

inline CallObserver* callObserver() { return detail::installedObserver.load(std::memory_order_acquire); }

// 0, or the status the observer fails the call `function` with; `describe`
// (returning std::string) is called only when an observer asks for the detail.
template <typename Describe>
int enterCall(const char* function, Describe describe) {
    CallObserver* observer = callObserver();
    if (observer == nullptr) return 0;
    struct Described final : CallObserver::Detail {
        explicit Described(Describe& d) : describe(d) {}
        std::string text() const override { return describe(); }
        Describe& describe;
    } detail(describe);
    return observer->enter(function, detail);
}

inline int enterCall(const char* function) {
    return enterCall(function, [] { return std::string(); });
}

}  // namespace camsdk
