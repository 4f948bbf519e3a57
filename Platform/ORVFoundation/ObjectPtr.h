#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

#include "ORVFoundation/ORVException.h"
#include "ORVFoundation/ORVUnknown.h"

namespace ORV {

// Counting policy of ObjectPtr: the pointee's AddRef and Release change its
// count atomically, so pointers may be copied and dropped on any thread.
struct AtomicValue {};

// An interface of the ORVUnknown model: it names itself by an identifier.
template <class T>
concept QueryableInterface = std::derived_from<T, ORVUnknown> && requires {
    { T::kInterfaceID } -> std::convertible_to<InterfaceID>;
};

// An object of the model other than Target, from which a pointer to Target is
// found by asking the object for Target's identifier.
template <class Source, class Target>
concept QueryableAs = !std::same_as<Source, Target> && std::derived_from<Source, ORVUnknown> &&
                      QueryableInterface<Target>;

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
    // Conversion between interface types: a reference is added to the source
    // object and handed to the interface that QueryInterfaceNoAddRef finds for
    // T's identifier; when there is none, the reference is released and this
    // pointer stays null.
    template <QueryableAs<T> Source>
    explicit ObjectPtr(const ObjectPtr<Source, CountPolicy>& source) noexcept {
        Source* object = source.Get();
        if (object == nullptr) return;
        object->AddRef();
        void* found = nullptr;
        if (!Failed(object->QueryInterfaceNoAddRef(T::kInterfaceID, found)) && found != nullptr) {
            mObject = static_cast<T*>(found);
        } else {
            object->Release();
        }
    }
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
    friend bool operator==(const ObjectPtr& pointer, const T* object) noexcept {
        return pointer.mObject == object;
    }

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
