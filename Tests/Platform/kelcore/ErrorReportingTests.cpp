// The host's errors and the contract check.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelcore/ContractCheck.h"
#include "kelcore/Debug.h"
#include "kelcore/DebugHost.h"
#include "kelcore/ThrowError.h"

namespace {

using kelcore::config::HostError;
using kelcore::config::ReplacementValue;
using kelcore::debug::host::ContractReport;

TEST(ThrowError, RaisesTheHostErrorWithAllItCarries) {
    try {
        kelcore::config::ThrowError(1, "$$$/Some/Error=Something failed.", 105, 21, false,
                                    ReplacementValue(u"one"), ReplacementValue(),
                                    ReplacementValue(u""), ReplacementValue());
        FAIL() << "no error";
    } catch (const ORV::Exception& base) {
        // A cast to a reference raises std::bad_cast when the error is of another type, so the
        // checks below run only on a HostError.
        const auto& error = dynamic_cast<const HostError&>(base);
        EXPECT_EQ(error.Level(), 1);
        EXPECT_EQ(error.Key(), "$$$/Some/Error=Something failed.");
        // The text is the part of the key after the equals sign.
        EXPECT_EQ(error.Text(), u"Something failed.");
        EXPECT_STREQ(error.what(), "Something failed.");
        EXPECT_EQ(error.Group(), 105);
        EXPECT_EQ(error.Code(), 21);
        EXPECT_FALSE(error.Report());
        EXPECT_EQ(error.Replacements()[0].Text(), u"one");
        // A value that was not given and an empty string are kept apart: the first is empty, while
        // u"" counts as given and has a text of no characters.
        EXPECT_TRUE(error.Replacements()[1].IsEmpty());
        EXPECT_FALSE(error.Replacements()[2].IsEmpty());
        EXPECT_EQ(error.Replacements()[3].Text(), u"");
    }
    // A null key with empty replacements must still end in a HostError, not in a crash.
    EXPECT_THROW(kelcore::config::ThrowError(0, nullptr, 0, 0, true, {}, {}, {}, {}), HostError);
}

// Records the contract reports and answers as told.
class ContractReports {
  public:
    // Installs the recording dialog and keeps the one it replaces. The lambda holds this, so the
    // object must stay in place while it is installed.
    explicit ContractReports(bool breakIntoDebugger)
        : mPrevious(kelcore::debug::host::SetContractDialog(
              [this, breakIntoDebugger](const ContractReport& report) {
                  reports.push_back(report);
                  return breakIntoDebugger;
              })) {}
    // Puts the earlier dialog back, also when a test leaves by an exception or a failed assertion,
    // so no later report reaches a recorder that is gone.
    ~ContractReports() { kelcore::debug::host::SetContractDialog(std::move(mPrevious)); }
    // Declared before mPrevious and so constructed first: the vector exists by the time the dialog
    // that fills it is installed.
    std::vector<ContractReport> reports;

  private:
    kelcore::debug::host::ContractDialog mPrevious;
};

int Checked(int value) {
    // The condition's source text ends up in the report, so rewording it here changes the "value >
    // 0" expected below.
    KELCORE_CHECK_CONTRACT(value > 0, "Checked");
    return value;
}

TEST(ContractCheck, AKeptContractDoesNothing) {
    const ContractReports recorded(false);
    EXPECT_EQ(Checked(3), 3);
    EXPECT_TRUE(recorded.reports.empty());
}

TEST(ContractCheck, ABrokenContractIsReportedAndRaised) {
    // Answering "break" only breaks with a debugger attached, which a test run has not.
    for (bool breakIntoDebugger : {false, true}) {
        if (breakIntoDebugger && kelcore::debug::IsDebuggerAttached()) continue;
        const ContractReports recorded(breakIntoDebugger);
        try {
            Checked(-1);
            FAIL() << "no error";
        } catch (const HostError& error) {
            EXPECT_EQ(error.Level(), 0);
            EXPECT_EQ(error.Key(),
                      "$$$/kelcore/utility/Error/Contract/InputContractViolation=An input "
                      "contract violation has occurred!");
            EXPECT_STREQ(error.what(), "An input contract violation has occurred!");
            EXPECT_EQ(error.Group(), 105);
            EXPECT_EQ(error.Code(), 25);
            EXPECT_TRUE(error.Report());
            for (const auto& value : error.Replacements()) EXPECT_TRUE(value.IsEmpty());
        }
        // Stops the test unless there is exactly one report, since the next lines index the first.
        ASSERT_EQ(recorded.reports.size(), 1u);
        EXPECT_EQ(recorded.reports[0].condition, "value > 0");
        EXPECT_EQ(recorded.reports[0].function, "Checked");
        // Searches for the name because the compiler may record the file with its path.
        EXPECT_NE(recorded.reports[0].file.find("ErrorReportingTests.cpp"), std::string::npos);
        EXPECT_GT(recorded.reports[0].line, 0);
    }
}

TEST(ContractCheck, WithoutADialogTheReportGoesToStandardError) {
    // Installing null removes the dialog and returns the one in use. The checks up to the
    // restoring call are EXPECTs, so a failed one does not skip it.
    const auto previous = kelcore::debug::host::SetContractDialog(nullptr);
    testing::internal::CaptureStderr();
    // With nobody to ask, the answer is not to break.
    EXPECT_FALSE(kelcore::debug::BreakAfterContractDialog("a != b", "file.cpp", "F", 12));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Contract violation: a != b (file.cpp:12, F)\n");
    // Null texts are accepted too. This runs after the capture has ended, so only the answer is
    // checked.
    EXPECT_FALSE(kelcore::debug::BreakAfterContractDialog(nullptr, nullptr, nullptr, 0));
    kelcore::debug::host::SetContractDialog(previous);
}

}  // namespace
