// The interface model: identifiers, counted pointers and their conversions.

#include <gtest/gtest.h>

#include "ORVFoundation/ObjectPtr.h"

namespace {

struct ISpeaker : ORVUnknown {
    static constexpr ORV::InterfaceID kInterfaceID = {
        0x01020304, 0x0506, 0x0708, {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}};
    virtual int Speak() = 0;
};
// Differs from ISpeaker's id only in the last byte, 0x11 against 0x10, so a comparison that stops
// early would take one interface for the other.
struct IListener : ORVUnknown {
    static constexpr ORV::InterfaceID kInterfaceID = {
        0x01020304, 0x0506, 0x0708, {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x11}};
};

// Offers ISpeaker and ORVUnknown and counts plainly, to watch every change.
struct Speaker final : ISpeaker {
    // Starts at 0, so the first pointer to take the object brings it to 1.
    int count = 0;
    int destroyed = 0;
    void AddRef() noexcept override { ++count; }
    // The speakers here live on the stack, so reaching zero is only recorded and nothing is
    // deleted; the counters stay readable after the last pointer has gone.
    void Release() noexcept override {
        if (--count == 0) ++destroyed;
    }
    ORV::Result QueryInterface(const ORV::InterfaceID& id, void*& out) noexcept override {
        return ORV::QueryInterfaceAddingRef(*this, id, out);
    }
    ORV::Result QueryInterfaceNoAddRef(const ORV::InterfaceID& id, void*& out) noexcept override {
        const bool known = id == ISpeaker::kInterfaceID || id == ORVUnknown::kInterfaceID;
        // One address serves both ids, since ISpeaker derives singly from ORVUnknown. For an
        // unknown id out becomes null rather than keeping its old value.
        out = known ? static_cast<ISpeaker*>(this) : nullptr;
        return known ? ORV::kResultOK : ORV::kNoInterface;
    }
    int Speak() override { return 42; }
};

TEST(InterfaceID, EqualOnlyWhenAllSixteenBytesAre) {
    for (int byte = 0; byte < 16; ++byte) {
        ORV::InterfaceID changed = ISpeaker::kInterfaceID;
        // Flipping one bit of one byte per round makes sure that each byte takes part in the
        // comparison.
        reinterpret_cast<uint8_t*>(&changed)[byte] ^= 0x80;
        EXPECT_FALSE(changed == ISpeaker::kInterfaceID) << byte;
    }
    EXPECT_TRUE(ISpeaker::kInterfaceID == ISpeaker::kInterfaceID);
    EXPECT_FALSE(ISpeaker::kInterfaceID == IListener::kInterfaceID);
    EXPECT_TRUE(ORV::Failed(ORV::kNoInterface));
    EXPECT_EQ(static_cast<uint32_t>(ORV::kNoInterface), 0xA00A0001u);
}

TEST(ObjectPtr, CopiesAddAndDropsReleaseReferences) {
    Speaker speaker;
    {
        ORV::ObjectPtr<ISpeaker> first(&speaker);
        EXPECT_EQ(speaker.count, 1);
        {
            const ORV::ObjectPtr<ISpeaker> copy = first;
            EXPECT_EQ(speaker.count, 2);
            EXPECT_EQ(copy->Speak(), 42);
        }
        EXPECT_EQ(speaker.count, 1);
        // A move hands over the reference: the count stays at 1 and first is left empty.
        ORV::ObjectPtr<ISpeaker> moved = std::move(first);
        EXPECT_EQ(speaker.count, 1);
        EXPECT_FALSE(first);
        moved = nullptr;
        EXPECT_EQ(speaker.count, 0);
    }
    EXPECT_EQ(speaker.destroyed, 1);
}

TEST(ObjectPtr, ConversionKeepsOneReferenceOrNone) {
    Speaker speaker;
    // Declared after speaker, so it lets go before the stack object ends. Its reference also keeps
    // the count above zero throughout, which is why destroyed stays 0 below.
    const ORV::ObjectPtr<ISpeaker> held(&speaker);
    {
        const ORV::ObjectPtr<ORVUnknown> unknown(held);
        EXPECT_EQ(speaker.count, 2);
        const ORV::ObjectPtr<ISpeaker> back(unknown);
        EXPECT_EQ(speaker.count, 3);
        EXPECT_EQ(back.Get(), held.Get());
        // Speaker does not know IListener's id, so the conversion gives an empty pointer instead
        // of raising.
        const ORV::ObjectPtr<IListener> none(unknown);
        EXPECT_FALSE(none);
        EXPECT_EQ(speaker.count, 3);  // the added reference was released again
    }
    EXPECT_EQ(speaker.count, 1);
    const ORV::ObjectPtr<ORVUnknown> fromNull{ORV::ObjectPtr<ISpeaker>()};
    EXPECT_FALSE(fromNull);
    EXPECT_EQ(speaker.destroyed, 0);
}

TEST(ObjectPtr, DereferencingNullRaises) {
    const ORV::ObjectPtr<ISpeaker> none;
    try {
        none->Speak();
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        // The casts look at the object caught through std::exception, so they prove its dynamic
        // type and that handlers for either ORV type would also catch it.
        EXPECT_NE(dynamic_cast<const ORV::NullInterfaceException*>(&error), nullptr);
        EXPECT_NE(dynamic_cast<const ORV::Exception*>(&error), nullptr);
        EXPECT_STREQ(error.what(), "A NULL interface pointer has been dereferenced.");
    }
    EXPECT_THROW(*none, ORV::NullInterfaceException);
}

}  // namespace
