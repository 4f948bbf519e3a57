#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <map>

#include "ORVFoundation/ObjectPtr.h"
#include "ToneSettings.h"
#include "ToneSettingsDialog/IToneSettingsDialogDataExchange.h"
#include "kelcore/UTF16String.h"
#include "kelui/Message.h"
#include "kelui/UI_ControlView.h"
#include "kelui/UI_Dialog.h"
#include "kelui/UI_HotTextNumber.h"
#include "kelui/UI_Popup.h"
#include "kelui/UI_RadioButton.h"
#include "kelvesk/UI_Vesk.h"

// The tone settings dialog: binds the controls that kelvesk built from the
// layout, shows a working copy of the exchange's record, edits it as the user
// acts, and on OK writes it back. The layout with identifiers also offers the
// choice between a steady tone and the identification formats that fit the
// clip's channel layout; any other layout only the tone's frequency and
// amplitude. Lives for one modal run. [the selector's thread; handlers are
// called back on it during the modal run]
class ToneSettingsDialogImpl : public kelvesk::UI_Vesk {
  public:
    // Reads the record from dataExchange; a null one raises
    // ORV::NullInterfaceException.
    ToneSettingsDialogImpl(const kelcore::UTF16String& dialogName,
                           const kelui::ui::SupplierInterface* drawSupplier,
                           kelui::ui::UI_Node* parentNode,
                           ORV::ObjectPtr<IToneSettingsDialogDataExchange> dataExchange);
    ~ToneSettingsDialogImpl() override;

    // Binds the controls and shows the record; called by kelvesk once the
    // controls exist. A layout without a control that the dialog needs (the
    // frequency and amplitude fields and both buttons, with identifiers also
    // both radio buttons) breaks the contract.
    void Initialize() override;

  private:
    using Handler = void (ToneSettingsDialogImpl::*)();

    bool HasIdentifiers() const;
    void Register(kelui::ui::UI_ControlView& control, Handler handler);
    void Dispatch(Handler handler, kelui::ui::Message* message);
    void CloseDialog();

    void LoadControlValues();
    void FillIdentifierFormatPopup();
    void UpdateControlStates();

    void OnFrequencyChanged();
    void OnAmplitudeChanged();
    void OnToneModeChanged();
    void OnIdentifierFormatChanged();
    void OnOK();
    void OnCancel();

    boost::intrusive_ptr<kelui::ui::UI_Dialog> mDialogPtr;
    boost::intrusive_ptr<kelui::ui::UI_RadioButton> mSteadyTonesBtnPtr;
    boost::intrusive_ptr<kelui::ui::UI_RadioButton> mIdentifyChannelsBtnPtr;
    boost::intrusive_ptr<kelui::ui::UI_HotTextNumber> mFrequencyPtr;
    boost::intrusive_ptr<kelui::ui::UI_HotTextNumber> mAmplitudePtr;
    boost::intrusive_ptr<kelui::ui::UI_Popup> mIdentifierFormatPopupPtr;
    std::map<int64_t, int32_t> mFormatByItem;
    kelcore::UTF16String mDialogName;
    ORV::ObjectPtr<IToneSettingsDialogDataExchange> mDataExchange;
    ToneSettings mSettings = kDefaultToneSettings;
};

// The amplitude field works in decibels, converted in single precision: an
// amplitude at or below 1e-15 (zero and negatives too) shows as -300 dB.
float AmplitudeToDecibels(float amplitude);
float DecibelsToAmplitude(float decibels);
