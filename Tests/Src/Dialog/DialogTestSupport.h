/*
 * Runs the built module's EditSettings for the dialog tests with a callback playing the user. Edit
 * installs that callback as the dialog driver, works on a copy of the record and returns the copy
 * as the module left it. Inside the callback, tests look up controls by identifier with Find. With
 * derives the input records and ExpectSameBytes compares the outcome.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TheModule.h"
#include "ToneSettings.h"
#include "kelcore/UTF16ToUTF8.h"
#include "kelui/DialogDriver.h"

namespace dialogtest {

using Dialog = kelui::ui::UI_Dialog;
using User = std::function<void(Dialog&)>;

inline constexpr ToneSettings kStereo = kDefaultToneSettings;
inline constexpr ToneSettings kFiveOne{1,       48000.0f, kChannelType51,  6, kModeSteadyTone,
                                       1000.0f, 0.25f,    kEbuMultichannel};

// The record is taken by value, so a shared constant such as kStereo is not altered by change.
inline ToneSettings With(ToneSettings settings, const std::function<void(ToneSettings&)>& change) {
    change(settings);
    return settings;
}

inline void ExpectSameBytes(const ToneSettings& expected, const ToneSettings& actual) {
    // Comparing bytes also catches differences that float equality passes over, such as 0.0
    // against -0.0.
    EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof expected))
        << "version " << actual.version << ", rate " << actual.sampleRate << ", type "
        << actual.channelType << ", channels " << actual.channelCount << ", mode " << actual.mode
        << ", frequency " << actual.frequency << ", amplitude " << actual.amplitude << ", format "
        << actual.identifierFormat;
}

// EditSettings through the built module on stored, with user (or, when empty,
// nobody) at the dialog, which must be shown exactly once; answers what the
// storage holds afterwards.
inline ToneSettings Edit(const ToneSettings& stored, User user) {
    ToneSettings storage = stored;
    int shown = 0;
    {
        // The inner scope removes the driver again before shown is checked.
        const kelui::host::ScopedDialogDriver driver([&](Dialog& dialog) {
            ++shown;
            if (user) user(dialog);
        });
        EXPECT_EQ(0, testsupport::TheModule().EditSettings(storage, false, 0.0f));
    }
    EXPECT_EQ(shown, 1) << "dialog runs";
    return storage;
}

template <class Control>
Control& Find(const Dialog& dialog, const std::string& identifier) {
    const auto control = kelui::host::FindControl<Control>(dialog, identifier);
    // Throwing lets Find return a reference, so callers need no null check.
    if (!control) throw std::runtime_error("no control " + identifier);
    return *control;
}

inline std::string Utf8(const kelcore::UTF16String& text) {
    return kelcore::utility::UTF16ToUTF8(text);
}

inline std::vector<std::string> PopupTexts(const Dialog& dialog) {
    std::vector<std::string> texts;
    for (const auto& item : Find<kelui::ui::UI_Popup>(dialog, "identifierFormatPopup").GetItems()) {
        texts.push_back(Utf8(item.text));
    }
    return texts;
}

}  // namespace dialogtest
