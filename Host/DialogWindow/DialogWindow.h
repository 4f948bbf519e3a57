#pragma once

#include <QDialog>
#include <QImage>
#include <exception>
#include <functional>
#include <vector>

#include "kelui/ControlTree.h"
#include "kelui/UI_Dialog.h"

class QAbstractButton;
class QBoxLayout;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace barsandtone::dialogwindow {

// How the window's modal run ended.
enum class WindowOutcome {
    kOpen,      // not ended yet
    kAccepted,  // by the button whose role is accept (OK)
    kRejected,  // by the button whose role is reject (Cancel), or Escape
    kClosed,    // by closing the window, or by any other way of the dialog's own
    kFailed,    // what the dialog's code raised ended it; see Failure
};

// A UI library dialog shown as a Qt window, for the length of its modal run.
// Its widgets follow the dialog's view tree in order (columns, rows, group
// boxes, radio buttons, number fields, popups, buttons), each control's widget
// named after the control's identifier and given its label as accessible
// name. Every edit of the user in a widget (a number typed and committed with
// Enter or by leaving the field, a radio button clicked, a popup entry chosen,
// a button pressed, the window closed) reaches the control as that user action
// of the UI library, so the dialog's handlers hear of it as from any driver;
// afterwards every widget shows again what its control holds, without
// notifying. The first control has the focus when the window opens; Tab walks
// the controls in the order of the tree, Enter presses the accepting button,
// Escape the rejecting one. The run ends when the dialog is closed.
// [the GUI thread, during the dialog's modal run]
class DialogWindow final : public QDialog {
    Q_OBJECT

  public:
    DialogWindow(kelui::ui::UI_Dialog& dialog, QWidget* parent);
    ~DialogWindow() override;

    // Presses the rejecting button as Escape does, or closes the window when
    // the dialog has none.
    void Cancel();

    // The window as a screen shows it: its contents under a title bar with the
    // window's title, in a thin frame. Also without a screen.
    QImage Picture();

    // The window closed from its title bar, or by Escape without a rejecting
    // button: the dialog is closed without any button.
    void reject() override;

    WindowOutcome Outcome() const { return mOutcome; }
    // What the dialog's code raised during a user action, or null. The action
    // ended the run; the driver raises it again after the run.
    std::exception_ptr Failure() const { return mFailure; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // One control and its widgets, in the order of the tree.
    struct Binding {
        kelui::ui::UI_Node::Ptr node;
        QWidget* focus;    // its place in the Tab order
        QLineEdit* typed;  // a number field's text, committed before other actions
        std::function<void(const kelui::host::ControlDescription&)> show;  // control to widgets
    };
    using Description = kelui::host::ControlDescription;

    void Build(const Description& node, QBoxLayout& into);
    void AddChildren(const Description& node, QBoxLayout& into);
    void AddRadioButton(const Description& node, QBoxLayout& into);
    void AddNumberField(const Description& node, QBoxLayout& into);
    void AddPopup(const Description& node, QBoxLayout& into);
    void AddButton(const Description& node, QBoxLayout& into);

    // Carries out one user action: first the numbers typed but not committed
    // yet (unless the action is such a commit), then the action, then every
    // widget shows its control again; ends the run when the dialog has closed,
    // with `ending`, or when the dialog's code raised. Answers whether the
    // control reacted.
    bool Act(const std::function<bool()>& action, WindowOutcome ending, bool isCommit = false);
    void CommitTypedText(QLineEdit& edit, kelui::ui::UI_Node& field);
    void CommitPendingEdits();
    void ShowControls();
    void EndRun(WindowOutcome outcome);

    boost::intrusive_ptr<kelui::ui::UI_Dialog> mDialog;
    std::vector<Binding> mBindings;
    QAbstractButton* mRejectButton = nullptr;
    WindowOutcome mOutcome = WindowOutcome::kOpen;
    std::exception_ptr mFailure;
    bool mActing = false;
};

}  // namespace barsandtone::dialogwindow
