#pragma once

// Owning references to Aravis's GObjects and GErrors, released on scope exit.

#include <arv.h>

#include <utility>

namespace camsdk::aravis {

// Holds one reference to a GObject; unrefs it when reset or destroyed.
template <typename T>
class GObjectRef {
public:
    GObjectRef() = default;
    explicit GObjectRef(T* adopted) : object(adopted) {}
    ~GObjectRef() { reset(); }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    GObjectRef(GObjectRef&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        if (this != &other) {
            reset();
            object = std::exchange(other.object, nullptr);
        }
        return *this;
    }

    T* get() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    void reset(T* adopted = nullptr) {
        if (object != nullptr) g_object_unref(object);
        object = adopted;
    }
    T* release() { return std::exchange(object, nullptr); }

private:
    T* object = nullptr;
};

// A GError out-parameter that frees itself.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ~ErrorSlot() { g_clear_error(&error); }
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;

    GError** out() {
        g_clear_error(&error);
        return &error;
    }
    const GError* get() const { return error; }
    explicit operator bool() const { return error != nullptr; }

private:
    GError* error = nullptr;
};

}  // namespace camsdk::aravis
