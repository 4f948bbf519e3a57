#pragma once

#include <cstddef>
#include <utility>

#include "ORVFoundation/ORVException.h"

namespace ORV {

// Counting policy of ObjectPtr: the pointee's AddRef and Release change its
// count atomically, so pointers may be copied and dropped on any thread.
struct AtomicValue {};

// Counted pointer to an object with AddRef and Release. Taking a raw pointer,
// copying, and GetSelfPtr-style hand-outs add a reference; destruction and
// reassignment release the one held. Dereferencing a null pointer throws
// NullInterfaceException. [any thread; one pointer per thread]
template <class T, class CountPolicy = AtomicValue>
class ObjectPtr {
  public:
    constexpr ObjectPtr() noexcept = default;
    constexpr ObjectPtr(std::nullptr_t) noexcept {}
    explicit ObjectPtr(T* object) noexcept : mObject(object) { AddRefHeld(); }
    ObjectPtr(const ObjectPtr& other) noexcept : mObject(other.mObject) { AddRefHeld(); }
    ObjectPtr(ObjectPtr&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    ~ObjectPtr() { ReleaseHeld(); }

    ObjectPtr& operator=(ObjectPtr other) noexcept {
        std::swap(mObject, other.mObject);
        return *this;
    }
    ObjectPtr& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    // Drops the held reference, if any.
    void Reset() noexcept { ReleaseHeld(std::exchange(mObject, nullptr)); }

    T* operator->() const { return &**this; }
    T& operator*() const {
        if (mObject == nullptr) ThrowNullInterface();
        return *mObject;
    }
    T* Get() const noexcept { return mObject; }
    explicit operator bool() const noexcept { return mObject != nullptr; }

  private:
    void AddRefHeld() const noexcept {
        if (mObject != nullptr) mObject->AddRef();
    }
    void ReleaseHeld() noexcept { ReleaseHeld(mObject); }
    static void ReleaseHeld(T* object) noexcept {
        if (object != nullptr) object->Release();
    }

    T* mObject = nullptr;
};

}  // namespace ORV
