// EditSettings (selector 38) through the host kit and the built module.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "DialogTestSupport.h"
#include "RecordBytes.h"
#include "kelui/ScriptedDialogDriver.h"
#include "kelui/UI_Button.h"

namespace {

using namespace dialogtest;
using testsupport::ExpectUntouchedOutside;
using testsupport::Patterned;
using testsupport::TheModule;

// Records a failure without throwing, so EditSettings still finishes and the checks after it run
// as well.
void NoDialogExpected(Dialog&) {
    ADD_FAILURE() << "a dialog was shown";
}

// A record of arbitrary bytes, with the channel type and mode given.
ToneSettings Arbitrary(int32_t channelType, int32_t mode) {
    // The pattern also fills the fields the dialog shows, such as the amplitude and the format,
    // with values no user would choose.
    auto settings = Patterned<ToneSettings>(0x31);
    settings.channelType = channelType;
    settings.mode = mode;
    return settings;
}

TEST(SettingsSelector, SizeQueryWritesOnlyTheSize) {
    auto request = Patterned<SettingsRequest>();
    // A null buffer turns the request into a size query.
    request.settingsBuffer = nullptr;
    const SettingsRequest before = request;
    const kelui::host::ScopedDialogDriver driver(NoDialogExpected);
    EXPECT_EQ(0, TheModule().EditSettings(request));
    EXPECT_EQ(int32_t{request.settingsSize}, 32);
    // The pair names offset 8 and length 4, the place of settingsSize. All other bytes of the
    // patterned request must be as before.
    ExpectUntouchedOutside(before, request, {{8, 4}});
    EXPECT_EQ(TheModule().QuerySettingsSize(), 32);
}

TEST(SettingsSelector, SkipDialogWritesTheDefaultsAtTheHostRate) {
    const kelui::host::ScopedDialogDriver driver(NoDialogExpected);
    // Three very different records, two of them 5.1, must give the same result. The defaults are
    // stereo whatever was held, and just the rate comes from the host.
    for (const ToneSettings& held : {Arbitrary(3, 1), kFiveOne, ToneSettings{}}) {
        ToneSettings storage = held;
        EXPECT_EQ(0, TheModule().EditSettings(storage, true, 44100.0f));
        ExpectSameBytes(ToneSettings{1, 44100.0f, 2, 2, 0, 1000.0f, 0.25f, 0}, storage);
    }
}

TEST(SettingsSelector, SkipDialogReadsOnlyTheRate) {
    auto request = Patterned<SettingsRequest>();
    ToneSettings storage = kFiveOne;
    request.settingsBuffer = &storage;
    // Any nonzero byte asks to skip the dialog, not just 1.
    request.skipDialog = 0x80;
    request.hostSampleRate = 96000.0f;
    const SettingsRequest before = request;
    EXPECT_EQ(0, TheModule().EditSettings(request));
    // The empty list permits no change at all: the defaults go into the buffer, and the request
    // itself is left as it was.
    ExpectUntouchedOutside(before, request, {});
    EXPECT_EQ(storage.sampleRate, 96000.0f);
}

TEST(SettingsSelector, OtherChannelLayoutsShowNoDialogAndKeepTheirBytes) {
    const kelui::host::ScopedDialogDriver driver(NoDialogExpected);
    // The dialog opens for channel types 2 and 3. Other values, including negative ones, still
    // return 0, so the host sees success and an unchanged record.
    for (int32_t channelType : {1, 0, 4, -2}) {
        const ToneSettings stored = Arbitrary(channelType, 1);
        ToneSettings storage = stored;
        EXPECT_EQ(0, TheModule().EditSettings(storage, false, 48000.0f));
        ExpectSameBytes(stored, storage);
    }
}

TEST(SettingsSelector, CancelGivesTheStoredBytesBack) {
    for (const ToneSettings& stored : {Arbitrary(2, 0), Arbitrary(3, 1), Arbitrary(2, 9)}) {
        const auto result = Edit(stored, [](Dialog& d) {
            // The result is left unchecked because the record in mode 1 opens with the number
            // fields disabled and refuses the text. The bytes must survive either way.
            kelui::host::TypeText(Find<kelui::ui::UI_NumberEdit>(d, "frequencyHotTextNumber"),
                                  "123");
            ASSERT_TRUE(kelui::host::PressButton(Find<kelui::ui::UI_Button>(d, "cancelButton")));
        });
        ExpectSameBytes(stored, result);
    }
}

TEST(SettingsSelector, ScriptedChoiceOfBlitsStoresModeAndFormat) {
    ToneSettings storage = kFiveOne;
    // The select step has to come first, since the popup is disabled while the record is in steady
    // mode.
    const kelui::host::ScopedDialogDriver driver(
        std::make_shared<kelui::host::ScriptedDialogDriver>(
            std::vector<std::string>{"select identifyChannelsBtn",
                                     "pick identifierFormatPopup BLITS (5.1)", "press okButton"}));
    EXPECT_EQ(0, TheModule().EditSettings(storage, false, 0.0f));
    ExpectSameBytes(With(kFiveOne,
                         [](ToneSettings& s) {
                             s.mode = kModeIdentifyChannels;
                             s.identifierFormat = kBlits;
                         }),
                    storage);
}

TEST(SettingsSelector, AnExceptionInTheDialogLeavesTheStorage) {
    struct UserGaveUp : std::runtime_error {
        UserGaveUp() : std::runtime_error("gave up") {}
    };
    ToneSettings storage = kStereo;
    const kelui::host::ScopedDialogDriver driver([](Dialog& d) {
        kelui::host::TypeText(Find<kelui::ui::UI_NumberEdit>(d, "frequencyHotTextNumber"), "50");
        kelui::host::PressButton(Find<kelui::ui::UI_Button>(d, "okButton"));
        // OK has already been pressed, so the edit was accepted by the dialog. Throwing afterwards
        // shows that the record is not written until the driver has returned normally.
        throw UserGaveUp();
    });
    EXPECT_THROW(TheModule().EditSettings(storage, false, 0.0f), UserGaveUp);
    ExpectSameBytes(kStereo, storage);
    // The next request works as ever.
    storage.frequency = 60.0f;
    // The 60 Hz set just before makes the effect visible: a working request overwrites it with the
    // default of 1000.
    EXPECT_EQ(0, TheModule().EditSettings(storage, true, 48000.0f));
    EXPECT_EQ(storage.frequency, 1000.0f);
}

}  // namespace

namespace {

// Dialogs on several host threads at once: each gets its own record back.
TEST(SettingsSelector, DialogsOnSeveralThreadsKeepTheirOwnRecords) {
    // One driver serves all threads, so the callback captures nothing and works on the dialog it
    // is handed.
    const kelui::host::ScopedDialogDriver driver([](Dialog& d) {
        ASSERT_TRUE(kelui::host::PressButton(Find<kelui::ui::UI_Button>(d, "okButton")));
    });
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop counter is captured by value because the loop goes on changing it while the
        // threads run.
        threads.emplace_back([t, &mismatches] {
            for (int i = 0; i < 25; ++i) {
                const ToneSettings stored =
                    With(t % 2 == 0 ? kStereo : kFiveOne, [&](ToneSettings& s) {
                        // The ranges do not overlap (thread 3 uses 300 to 324), so a record mixed
                        // up between threads is noticed. The very first value is 0, below the
                        // field's minimum of 1, and must still come back unchanged because nobody
                        // typed in the field.
                        s.frequency = static_cast<float>(100 * t + i);
                        // The format fits the layout, so OK has nothing to correct and the bytes
                        // should return as they were.
                        s.identifierFormat = t % 2 == 0 ? kEbuStereo400 : kBlits;
                    });
                ToneSettings storage = stored;
                // Every fifth call, at i = 4, 9, 14, 19 and 24, skips the dialog, so default
                // requests run among the open dialogs.
                const bool skip = i % 5 == 4;
                if (TheModule().EditSettings(storage, skip, 44100.0f) != 0) ++mismatches;
                const ToneSettings expected =
                    skip ? ToneSettings{1, 44100.0f, 2, 2, 0, 1000.0f, 0.25f, 0} : stored;
                if (std::memcmp(&storage, &expected, sizeof storage) != 0) ++mismatches;
            }
        });
    }
    // All threads must be joined before the counter is read, and before the vector is destroyed,
    // since destroying a joinable thread ends the program.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
