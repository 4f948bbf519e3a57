#pragma once

#include <cstdint>

namespace ORV {

// A 128-bit interface identifier in the standard GUID layout: a 32-bit field,
// two 16-bit fields (all little-endian in memory on the hosts we run on) and
// eight bytes as written. Two identifiers are equal when all 16 bytes are.
struct InterfaceID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    friend constexpr bool operator==(const InterfaceID& a, const InterfaceID& b) {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
        for (int i = 0; i < 8; ++i) {
            if (a.data4[i] != b.data4[i]) return false;
        }
        return true;
    }
};
static_assert(sizeof(InterfaceID) == 16);

// Result codes of interface queries. Any negative result is a failure.
using Result = int32_t;
inline constexpr Result kResultOK = 0;
inline constexpr Result kNoInterface = static_cast<Result>(0xA00A0001u);

constexpr bool Failed(Result result) {
    return result < 0;
}

}  // namespace ORV

// The root of every interface shared across library boundaries. The order of
// the virtual operations is part of the binary contract between modules.
// Implementations count references atomically. [any thread for AddRef and
// Release; the rest as each interface says]
class ORVUnknown {
  public:
    // {4F9CB3F7-C5DF-4F33-B5A5-784CDF9C3FB9}, fixed by the foundation library.
    static constexpr ORV::InterfaceID kInterfaceID = {
        0x4F9CB3F7, 0xC5DF, 0x4F33, {0xB5, 0xA5, 0x78, 0x4C, 0xDF, 0x9C, 0x3F, 0xB9}};

    virtual void AddRef() noexcept = 0;
    // Drops one reference; the last one destroys the object.
    virtual void Release() noexcept = 0;
    virtual ~ORVUnknown() = default;
    // As QueryInterfaceNoAddRef; on success also adds a reference through out.
    virtual ORV::Result QueryInterface(const ORV::InterfaceID& identifier, void*& out) noexcept = 0;
    // Stores the requested interface of this object in out without adding a
    // reference and answers kResultOK; or stores null and answers kNoInterface.
    virtual ORV::Result QueryInterfaceNoAddRef(const ORV::InterfaceID& identifier,
                                               void*& out) noexcept = 0;
};

namespace ORV {

// QueryInterface in terms of QueryInterfaceNoAddRef, for implementations: every
// interface pointer handed out begins with the ORVUnknown operations, so the
// reference is added through it.
inline Result QueryInterfaceAddingRef(ORVUnknown& object, const InterfaceID& identifier,
                                      void*& out) noexcept {
    const Result result = object.QueryInterfaceNoAddRef(identifier, out);
    if (!Failed(result) && out != nullptr) static_cast<ORVUnknown*>(out)->AddRef();
    return result;
}

}  // namespace ORV
