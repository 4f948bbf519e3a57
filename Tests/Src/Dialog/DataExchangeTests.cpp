// The data exchange object alone, compiled from the module's source.

#include <gtest/gtest.h>

#include <cstring>

#include "ToneSettingsDialog/ToneSettingsDialogDataExchange.h"

namespace {

// An exchange whose destruction is observed; its count is read through
// AddRef and Release pairs that leave it as it was.
struct ObservedExchange : ToneSettingsDialogDataExchange {
    explicit ObservedExchange(int& destroyed) : mDestroyed(destroyed) {}
    // The counter belongs to the test, so it can still be read once the object is gone.
    ~ObservedExchange() override { ++mDestroyed; }
    int& mDestroyed;
};

// Equals the exchange's own identifier except for the last byte, 0xD3 in place of 0xD2, so a
// comparison that stops short would accept it.
constexpr ORV::InterfaceID kOtherID = {
    0x9834A424, 0x22D7, 0x4E14, {0x8F, 0x9A, 0x6E, 0x0C, 0x19, 0x49, 0x34, 0xD3}};

// Compares memory, not values: 0.0f and -0.0f would differ, and padding bytes, if the record has
// them, would count too.
bool SameBytes(const ToneSettings& a, const ToneSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DataExchange, IdentifiersAreTheirGuidBytes) {
    const uint8_t unknown[16] = {0xF7, 0xB3, 0x9C, 0x4F, 0xDF, 0xC5, 0x33, 0x4F,
                                 0xB5, 0xA5, 0x78, 0x4C, 0xDF, 0x9C, 0x3F, 0xB9};
    // The first three fields lie in memory little-endian and the last eight bytes as written, so
    // 0x9834A424 begins this array as 24 A4 34 98.
    const uint8_t exchange[16] = {0x24, 0xA4, 0x34, 0x98, 0xD7, 0x22, 0x14, 0x4E,
                                  0x8F, 0x9A, 0x6E, 0x0C, 0x19, 0x49, 0x34, 0xD2};
    EXPECT_EQ(0, std::memcmp(&ORVUnknown::kInterfaceID, unknown, 16));
    EXPECT_EQ(0, std::memcmp(&IToneSettingsDialogDataExchange::kInterfaceID, exchange, 16));
}

TEST(DataExchange, QueryAnswersTheObjectForItsTwoIdentifiersOnly) {
    int destroyed = 0;
    auto* object = new ObservedExchange(destroyed);
    // Keeps one reference to the end of the test, so the Release calls below cannot destroy the
    // object.
    const ORV::ObjectPtr<ToneSettingsDialogDataExchange> held(object);
    // Identifiers that differ from the two in one byte each, and all zeros.
    std::vector<ORV::InterfaceID> others = {kOtherID, ORV::InterfaceID{}};
    for (int byte = 0; byte < 16; ++byte) {
        ORV::InterfaceID changed = ORVUnknown::kInterfaceID;
        // Flipping the lowest bit of one byte at a time gives 16 near misses of the ORVUnknown
        // identifier.
        reinterpret_cast<uint8_t*>(&changed)[byte] ^= 0x01;
        others.push_back(changed);
    }
    for (const ORV::InterfaceID& id :
         {ORVUnknown::kInterfaceID, IToneSettingsDialogDataExchange::kInterfaceID}) {
        // Starts non-null and wrong, so a query that answers 0 without writing out is caught.
        void* out = &destroyed;
        EXPECT_EQ(object->QueryInterfaceNoAddRef(id, out), 0);
        EXPECT_EQ(out, static_cast<void*>(object));
        out = nullptr;
        EXPECT_EQ(object->QueryInterface(id, out), 0);
        EXPECT_EQ(out, static_cast<void*>(object));
        object->Release();  // the one QueryInterface added
    }
    for (const ORV::InterfaceID& id : others) {
        // A refused query must clear out; the stale address put here shows whether it did.
        void* out = &destroyed;
        EXPECT_EQ(object->QueryInterfaceNoAddRef(id, out), static_cast<int32_t>(0xA00A0001u));
        EXPECT_EQ(out, nullptr);
        out = &destroyed;
        EXPECT_EQ(object->QueryInterface(id, out), static_cast<int32_t>(0xA00A0001u));
        // Failure can be told by sign alone: 0xA00A0001 as a signed 32-bit number is -1609957375.
        EXPECT_LT(object->QueryInterface(id, out), 0);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(DataExchange, QueryInterfaceAddsExactlyOneReference) {
    int destroyed = 0;
    auto* object = new ObservedExchange(destroyed);
    // The raw pointer holds no reference, so they are counted by hand: this call makes it 1 and
    // the successful query below makes it 2.
    object->AddRef();
    void* out = nullptr;
    ASSERT_EQ(object->QueryInterface(ORVUnknown::kInterfaceID, out), 0);
    ASSERT_EQ(object->QueryInterface(kOtherID, out), ORV::kNoInterface);
    ASSERT_EQ(object->QueryInterfaceNoAddRef(ORVUnknown::kInterfaceID, out), 0);
    object->Release();
    EXPECT_EQ(destroyed, 0);
    object->Release();  // the last of two: the failed query and NoAddRef added none
    EXPECT_EQ(destroyed, 1);
}

TEST(DataExchange, FreshObjectHoldsTheDefaults) {
    const auto exchange = CreateToneSettingsDialogDataExchange();
    ASSERT_TRUE(exchange);
    ToneSettings settings{};
    exchange->GetSettings(settings);
    EXPECT_TRUE(SameBytes(settings, ToneSettings{1, 48000.0f, 2, 2, 0, 1000.0f, 0.25f, 0}));
    EXPECT_FALSE(exchange->WasCancelled());
}

TEST(DataExchange, SetSettingsStoresTheWholeRecordAndClearsCancelled) {
    const auto exchange = CreateToneSettingsDialogDataExchange();
    // Each field differs from its default, so one that SetSettings dropped would show. The -1.0f
    // also shows that the exchange stores values without a range check.
    const ToneSettings record{7, 44100.0f, 3, 6, 9, 440.0f, -1.0f, 12};
    exchange->SetCancelled();
    EXPECT_TRUE(exchange->WasCancelled());
    exchange->SetSettings(record);
    EXPECT_FALSE(exchange->WasCancelled());
    ToneSettings out{};
    exchange->GetSettings(out);
    EXPECT_TRUE(SameBytes(out, record));
    exchange->SetCancelled();
    exchange->GetSettings(out);
    EXPECT_TRUE(SameBytes(out, record));  // cancelling keeps the record
}

TEST(DataExchange, ConversionsAndSelfPointersShareOneCount) {
    int destroyed = 0;
    {
        const ORV::ObjectPtr<ToneSettingsDialogDataExchange> exchange(
            new ObservedExchange(destroyed));
        ORV::ObjectPtr<ToneSettingsDialogDataExchange> self;
        exchange->GetSelfPtr(self);
        EXPECT_EQ(self.Get(), exchange.Get());
        const ORV::ObjectPtr<ORVUnknown> unknown(exchange);
        ASSERT_TRUE(unknown);
        EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(exchange.Get()));
        // Goes from the base back to the interface. Four pointers now share the object, and
        // resetting self leaves three, so it must survive until the block ends.
        const ORV::ObjectPtr<IToneSettingsDialogDataExchange> back(unknown);
        ASSERT_TRUE(back);
        self.Reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(DataExchange, NullExchangeRaisesOnUse) {
    const ORV::ObjectPtr<ToneSettingsDialogDataExchange> none;
    // Converting an empty pointer gives another empty one and raises nothing; the exception comes
    // with the dereference below.
    const ORV::ObjectPtr<ORVUnknown> unknown(none);
    EXPECT_FALSE(unknown);
    try {
        none->SetCancelled();
        FAIL() << "no exception";
    } catch (const ORV::NullInterfaceException& error) {
        EXPECT_STREQ(error.what(), "A NULL interface pointer has been dereferenced.");
    }
}

}  // namespace
