/*
 * Edits a private copy of the settings record through the controls of a modal dialog. The
 * constructor takes the copy from the exchange; Initialize then binds the controls, registers
 * their handlers and loads the values. After that each change handler updates one field of the
 * copy, and the exchange learns of the edits only on OK. The layout with identifiers adds two mode
 * buttons and a format popup, and the chosen mode decides which controls are enabled.
 */
#include "ToneSettingsDialog/ToneSettingsDialogImpl.h"

#include <algorithm>
#include <array>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstddef>

#include "ModuleConstants.h"
#include "kelcore/ContractCheck.h"
#include "kelcore/Localizer.h"
#include "kelui/Conversions.h"
#include "kelui/UI_Button.h"

namespace {

using kelui::ui::ConvertMessage;
using kelui::ui::ConvertNode;

// The identification formats the popup offers, by channel layout, in order.
struct FormatEntry {
    int32_t channelType;
    const char* key;
    IdentifierFormat format;
};
// The order here is the order in the popup. Each channel type's entries are picked out by
// FillIdentifierFormatPopup, so types can be added without changing the code that fills it.
constexpr std::array<FormatEntry, 4> kFormatEntries = {{
    {kChannelTypeStereo,
     "$$$/Sorvane/Importers/BarsAndTone/ToneSettingsDialog/EBUStereo1000=EBU Stereo (1000 Hz)",
     kEbuStereo1000},
    {kChannelTypeStereo,
     "$$$/Sorvane/Importers/BarsAndTone/ToneSettingsDialog/EBUStereo400=EBU Stereo (400 Hz)",
     kEbuStereo400},
    {kChannelType51,
     "$$$/Sorvane/Importers/BarsAndTone/ToneSettingsDialog/EBUMultichannel=EBU Multichannel "
     "(5.1)",
     kEbuMultichannel},
    {kChannelType51, "$$$/Sorvane/Importers/BarsAndTone/ToneSettingsDialog/BLITS5_1=BLITS (5.1)",
     kBlits},
}};

// Keeps the logarithm finite for an amplitude of 0 or less: 1e-15 gives -300 dB.
constexpr float kSilenceAmplitude = 1e-15f;

}  // namespace

float AmplitudeToDecibels(float amplitude) {
    // An amplitude of 1.0 gives 0 dB, and 0.5 gives about -6.02 dB.
    return 20.0f * std::log10(std::max(amplitude, kSilenceAmplitude));
}

// The inverse above the silence floor: -20 dB gives 0.1. The floor itself, -300 dB, comes back as
// about 1e-15 and not as 0.
float DecibelsToAmplitude(float decibels) {
    return std::pow(10.0f, decibels / 20.0f);
}

ToneSettingsDialogImpl::ToneSettingsDialogImpl(
    const kelcore::UTF16String& dialogName, const kelui::ui::SupplierInterface* drawSupplier,
    kelui::ui::UI_Node* parentNode, ORV::ObjectPtr<IToneSettingsDialogDataExchange> dataExchange)
    : UI_Vesk(dialogName, drawSupplier, parentNode),
      mDialogName(dialogName),
      mDataExchange(std::move(dataExchange)) {
    // Read through the member, because the parameter has been moved from.
    mDataExchange->GetSettings(mSettings);
}

ToneSettingsDialogImpl::~ToneSettingsDialogImpl() = default;

bool ToneSettingsDialogImpl::HasIdentifiers() const {
    // The layout's name decides, not the channel type, because the extra controls belong to that
    // layout.
    return mDialogName == kToneSettingsWithIdentifiersDialogName;
}

void ToneSettingsDialogImpl::Initialize() {
    mDialogPtr = GetView();
    KELCORE_CHECK_CONTRACT(mDialogPtr != NULL, "ToneSettingsDialogImpl::Initialize");

    mFrequencyPtr = Bind<kelui::ui::UI_HotTextNumber>(kFrequencyHotTextNumberID,
                                                      &ToneSettingsDialogImpl::OnFrequencyChanged);
    // A missing frequency control passes here but fails the contract check in LoadControlValues.
    // For a clip at 48000 Hz the limit is 24000.
    if (mFrequencyPtr) {
        // The highest frequency offered is half the clip's sample rate.
        mFrequencyPtr->SetMaxValue(static_cast<double>(mSettings.sampleRate) * 0.5);
    }
    mAmplitudePtr = Bind<kelui::ui::UI_HotTextNumber>(kAmplitudeHotTextNumberID,
                                                      &ToneSettingsDialogImpl::OnAmplitudeChanged);
    // With the plain layout these three pointers stay null, and LoadControlValues returns before
    // it needs them.
    if (HasIdentifiers()) {
        mSteadyTonesBtnPtr = Bind<kelui::ui::UI_RadioButton>(
            kSteadyTonesBtnID, &ToneSettingsDialogImpl::OnToneModeChanged);
        mIdentifyChannelsBtnPtr = Bind<kelui::ui::UI_RadioButton>(
            kIdentifyChannelsBtnID, &ToneSettingsDialogImpl::OnToneModeChanged);
        mIdentifierFormatPopupPtr = Bind<kelui::ui::UI_Popup>(
            kIdentifierFormatPopupID, &ToneSettingsDialogImpl::OnIdentifierFormatChanged);
    }
    // The buttons are registered, not kept.
    const auto cancelButton =
        Bind<kelui::ui::UI_Button>(kCancelButtonID, &ToneSettingsDialogImpl::OnCancel);
    // OK and Cancel are the only handlers that report to the exchange, so a layout lacking either
    // button is refused.
    KELCORE_CHECK_CONTRACT(cancelButton != NULL, "ToneSettingsDialogImpl::Initialize");
    const auto okButton = Bind<kelui::ui::UI_Button>(kOkButtonID, &ToneSettingsDialogImpl::OnOK);
    KELCORE_CHECK_CONTRACT(okButton != NULL, "ToneSettingsDialogImpl::Initialize");

    // Comes last because it needs the controls bound above.
    LoadControlValues();
}

// The control of that identifier as a Control, with handler registered; null
// when the layout has none, and a node of another kind raises.
template <class Control>
boost::intrusive_ptr<Control> ToneSettingsDialogImpl::Bind(const std::string& identifier,
                                                           Handler handler) {
    auto control = ConvertNode<Control>(GetUINodePtr(identifier, true));
    if (control) Register(*control, handler);
    return control;
}

// Each change message is checked to be a control change before the handler
// runs; the handlers read the controls, not the message.
void ToneSettingsDialogImpl::Register(kelui::ui::UI_ControlView& control, Handler handler) {
    using boost::placeholders::_1;
    // The bound call holds a plain this pointer, so the dialog object must outlive any
    // notification from the control.
    control.NotifyWhenChanged(boost::make_shared<kelui::ui::UI_ControlView::ChangeHandler>(
        boost::bind(&ToneSettingsDialogImpl::Dispatch, this, handler, _1)));
}

void ToneSettingsDialogImpl::Dispatch(Handler handler, kelui::ui::Message* message) {
    ConvertMessage<kelui::ui::UI_ControlChangedMessage>(message);
    (this->*handler)();
}

void ToneSettingsDialogImpl::LoadControlValues() {
    KELCORE_CHECK_CONTRACT(mFrequencyPtr != NULL, "ToneSettingsDialogImpl::LoadControlValues");
    KELCORE_CHECK_CONTRACT(mAmplitudePtr != NULL, "ToneSettingsDialogImpl::LoadControlValues");
    mFrequencyPtr->SetValue(static_cast<double>(mSettings.frequency));
    mAmplitudePtr->SetValue(static_cast<double>(AmplitudeToDecibels(mSettings.amplitude)));
    if (!HasIdentifiers()) return;

    KELCORE_CHECK_CONTRACT(mSteadyTonesBtnPtr != NULL, "ToneSettingsDialogImpl::LoadControlValues");
    KELCORE_CHECK_CONTRACT(mIdentifyChannelsBtnPtr != NULL,
                           "ToneSettingsDialogImpl::LoadControlValues");
    using kelui::ui::kRadioValueOff;
    using kelui::ui::kRadioValueOn;
    // Each button is compared with its own mode, so a stored mode that is neither constant leaves
    // both off.
    mSteadyTonesBtnPtr->SetValue(mSettings.mode == kModeSteadyTone ? kRadioValueOn
                                                                   : kRadioValueOff);
    mIdentifyChannelsBtnPtr->SetValue(mSettings.mode == kModeIdentifyChannels ? kRadioValueOn
                                                                              : kRadioValueOff);
    FillIdentifierFormatPopup();
    UpdateControlStates();
}

void ToneSettingsDialogImpl::FillIdentifierFormatPopup() {
    if (!mIdentifierFormatPopupPtr) return;
    mFormatByItem.clear();
    const auto& localizer = kelcore::config::Localizer::Get();
    for (const FormatEntry& entry : kFormatEntries) {
        if (entry.channelType != mSettings.channelType) continue;
        const int64_t item = mIdentifierFormatPopupPtr->AddItem(localizer.Localize(entry.key));
        // Keyed by the number AddItem gave, so the change handler can find the format without
        // knowing the table's order.
        mFormatByItem[item] = entry.format;
    }
    // Item 0 is the fallback; the loop below replaces it when the stored format is among those
    // offered. A 5.1 record holding kEbuStereo400 finds no match and stays on item 0.
    mIdentifierFormatPopupPtr->SetValue(0);
    for (const auto& [item, format] : mFormatByItem) {
        if (format == mSettings.identifierFormat) mIdentifierFormatPopupPtr->SetValue(item);
    }
    // The record follows what the popup now shows, also when its stored
    // format does not fit the channel layout.
    OnIdentifierFormatChanged();
}

void ToneSettingsDialogImpl::UpdateControlStates() {
    // The popup has no contract check, so it may be absent even in the layout with identifiers;
    // then no control is switched.
    if (!mFrequencyPtr || !mAmplitudePtr || !mIdentifierFormatPopupPtr) return;
    const bool identify = mSettings.mode == kModeIdentifyChannels;
    // Frequency and amplitude apply to the steady tone, the popup to identification, so one side
    // is disabled whenever the other is enabled.
    mFrequencyPtr->SetDisabled(identify);
    mAmplitudePtr->SetDisabled(identify);
    mIdentifierFormatPopupPtr->SetDisabled(!identify);
}

void ToneSettingsDialogImpl::OnFrequencyChanged() {
    mSettings.frequency = static_cast<float>(mFrequencyPtr->GetValue());
}

void ToneSettingsDialogImpl::OnAmplitudeChanged() {
    mSettings.amplitude = DecibelsToAmplitude(static_cast<float>(mAmplitudePtr->GetValue()));
}

void ToneSettingsDialogImpl::OnToneModeChanged() {
    // Serves both buttons but reads only this one: any value other than on counts as
    // identification, which relies on the two buttons excluding each other.
    mSettings.mode = mSteadyTonesBtnPtr->GetValue() == kelui::ui::kRadioValueOn
                         ? kModeSteadyTone
                         : kModeIdentifyChannels;
    UpdateControlStates();
}

void ToneSettingsDialogImpl::OnIdentifierFormatChanged() {
    const auto found = mFormatByItem.find(mIdentifierFormatPopupPtr->GetValue());
    // A number without an entry, as when the popup is empty, leaves the stored format unchanged.
    if (found != mFormatByItem.end()) mSettings.identifierFormat = found->second;
}

void ToneSettingsDialogImpl::OnOK() {
    // Stored before the view closes, because the selector reads the exchange once the dialog has
    // returned. This call also clears the cancelled mark.
    mDataExchange->SetSettings(mSettings);
    CloseDialog();
}

void ToneSettingsDialogImpl::OnCancel() {
    // The exchange keeps the record it was given, and the edits are dropped with this object.
    mDataExchange->SetCancelled();
    CloseDialog();
}

void ToneSettingsDialogImpl::CloseDialog() {
    // Without a view there is nothing left to close.
    if (const auto view = GetView()) view->Close();
}
