/*
 * Shows a UI library dialog as a Qt window and passes what the user does back to it. The
 * constructor walks the described control tree once, making widgets and one binding for each
 * control, which ties the library's node to its widget and to a function that refreshes it. User
 * signals go through Act, which runs the library's action, shows the controls again and ends the
 * run once the dialog has closed. The library's dialog holds the true state and the widgets only
 * mirror it, so a change must go through Act and not to a widget alone.
 */
#include "DialogWindow/DialogWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>

#include "kelui/DialogDriver.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_NumberEdit.h"
#include "kelui/UI_Popup.h"
#include "kelui/UI_RadioButton.h"

namespace barsandtone::dialogwindow {
namespace {

using kelui::host::ButtonRole;
using kelui::host::ControlKind;
using kelui::host::LayoutHints;
namespace ui = kelui::ui;
namespace user = kelui::host;

QString ToQString(const kelcore::UTF16String& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A screen reader announces the control by its label, without the colon that
// sets a label off on the screen.
QString AccessibleName(const kelcore::UTF16String& label) {
    // The second trim removes a space that stood before the colon: "Level : " becomes "Level :",
    // then "Level ", then "Level".
    QString name = ToQString(label).trimmed();
    if (name.endsWith(u':')) name.chop(1);
    return name.trimmed();
}

// A size hint in pixels; absent, negative or absurd hints are left to the style.
int Pixels(const std::optional<double>& hint) {
    constexpr double kLargest = 4096.0;
    // Written as a negated comparison so that NaN, which fails every comparison, is turned away
    // too.
    if (!hint || !(*hint >= 0.0)) return -1;
    // Capped before rounding, so that the result fits an int.
    return static_cast<int>(std::lround(std::min(*hint, kLargest)));
}

// The space between children, by the hint of their direction or else the
// general one; -1 leaves it to the style.
int Spacing(const LayoutHints& hints, bool sideBySide) {
    // A hint of 0 counts as given: 0 for the direction and 8 in general yields 0, while an absent
    // one yields 8.
    const int own = Pixels(sideBySide ? hints.horizontalSpacing : hints.verticalSpacing);
    return own >= 0 ? own : Pixels(hints.spacing);
}

void ApplyMinimumSize(QWidget& widget, const LayoutHints& hints) {
    if (const int width = Pixels(hints.minWidth); width >= 0) widget.setMinimumWidth(width);
    if (const int height = Pixels(hints.minHeight); height >= 0) widget.setMinimumHeight(height);
}

// Children side by side keep to the side their hint names; filling is the default.
void AlignSideBySide(QBoxLayout& layout, const std::string& alignment) {
    // Centring puts a stretch at both ends, the other two at the end away from the children. The
    // closing stretch is added at the end of the layout, so the children must already be in it.
    if (alignment == "align_right" || alignment == "align_center") layout.insertStretch(0);
    if (alignment == "align_left" || alignment == "align_center") layout.addStretch();
}

template <class Control>
Control& As(const ui::UI_Node::Ptr& node) {
    // A node of another type raises std::bad_cast; inside an action, Act catches it and the run
    // ends as failed.
    return dynamic_cast<Control&>(*node);
}

// The outcome a press leads to if it closes the dialog; a plain button that does so counts as
// closing the window, not as accepting.
WindowOutcome EndingOf(ButtonRole role) {
    switch (role) {
        case ButtonRole::kAccept: return WindowOutcome::kAccepted;
        case ButtonRole::kReject: return WindowOutcome::kRejected;
        case ButtonRole::kPlain: return WindowOutcome::kClosed;
    }
    return WindowOutcome::kClosed;
}

// Compares order, text and value, so a popup with the same texts but other values is filled again.
bool SameEntries(const QComboBox& combo, const std::vector<ui::UI_Popup::Item>& entries) {
    if (combo.count() != static_cast<int>(entries.size())) return false;
    for (int index = 0; index < combo.count(); ++index) {
        const auto& entry = entries[static_cast<std::size_t>(index)];
        if (combo.itemText(index) != ToQString(entry.text) ||
            combo.itemData(index).toLongLong() != entry.value) {
            return false;
        }
    }
    return true;
}

}  // namespace

DialogWindow::DialogWindow(ui::UI_Dialog& dialog, QWidget* parent)
    : QDialog(parent), mDialog(&dialog) {
    // A snapshot for building the widgets; later states are described afresh from the nodes that
    // the bindings keep.
    const Description tree = user::DescribeControlTree(dialog);
    setObjectName(QString::fromStdString(tree.identifier));
    setWindowTitle(ToQString(tree.label));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(Spacing(tree.layout, false));
    // The dialog keeps the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Must come before the loops below, since it fills the bindings they go through.
    AddChildren(tree, *layout);
    QWidget* previous = nullptr;
    // The focus moves in the order of the control tree, whatever the nesting of rows and columns.
    for (const Binding& binding : mBindings) {
        if (previous != nullptr) setTabOrder(previous, binding.focus);
        previous = binding.focus;
    }
    // Sets which controls are enabled, so it has to precede the search for the first one that can
    // take the focus.
    ShowControls();
    // The window opens with the first control that takes the focus.
    for (const Binding& binding : mBindings) {
        if (binding.focus->isEnabled()) {
            binding.focus->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    // Sized now, before the window exists on the screen, so that the screen
    // learns the fixed size with the window.
    layout->activate();
}

DialogWindow::~DialogWindow() = default;

void DialogWindow::AddChildren(const Description& node, QBoxLayout& into) {
    for (const Description& child : node.children) Build(child, into);
}

void DialogWindow::Build(const Description& node, QBoxLayout& into) {
    switch (node.kind) {
        case ControlKind::kDialog:
        case ControlKind::kColumn:
        case ControlKind::kRadioButtonGroup: {
            // The layout joins its parent before it is filled. Widgets are made without a parent
            // and get the window, or the group box around them, as their owner through the layout.
            auto* column = new QVBoxLayout;
            into.addLayout(column);
            column->setSpacing(Spacing(node.layout, false));
            AddChildren(node, *column);
            return;
        }
        case ControlKind::kRow: {
            auto* row = new QHBoxLayout;
            into.addLayout(row);
            row->setSpacing(Spacing(node.layout, true));
            AddChildren(node, *row);
            AlignSideBySide(*row, node.layout.horizontal);
            return;
        }
        case ControlKind::kGroupBox: {
            auto* box = new QGroupBox(ToQString(node.label));
            into.addWidget(box);
            // Given to the box itself, so that the children belong to the box and move and hide
            // with it.
            auto* column = new QVBoxLayout(box);
            column->setSpacing(Spacing(node.layout, false));
            AddChildren(node, *column);
            return;
        }
        case ControlKind::kButtonRow: {
            auto* row = new QHBoxLayout;
            into.addLayout(row);
            row->setSpacing(Spacing(node.layout, true));
            row->addStretch();  // the dialog's buttons sit at its trailing edge
            AddChildren(node, *row);
            return;
        }
        case ControlKind::kRadioButton: AddRadioButton(node, into); return;
        case ControlKind::kNumberField: AddNumberField(node, into); return;
        case ControlKind::kPopup: AddPopup(node, into); return;
        case ControlKind::kButton: AddButton(node, into); return;
    }
}

void DialogWindow::AddRadioButton(const Description& node, QBoxLayout& into) {
    auto* button = new QRadioButton(ToQString(node.label));
    // The UI library keeps its group exclusive; the widget only shows it.
    button->setAutoExclusive(false);
    button->setObjectName(QString::fromStdString(node.identifier));
    button->setAccessibleName(AccessibleName(node.label));
    ApplyMinimumSize(*button, node.layout);
    into.addWidget(button);
    // The clicked signal comes from a press and not from setChecked, so refreshing the button does
    // not select it again.
    connect(button, &QAbstractButton::clicked, this, [this, control = node.node] {
        Act([&] { return user::SelectRadioButton(As<ui::UI_RadioButton>(control)); },
            WindowOutcome::kClosed);
    });
    // The null third member says that this control has no typed text waiting to be committed.
    mBindings.push_back({node.node, button, nullptr, [button](const Description& shown) {
                             button->setText(ToQString(shown.label));
                             button->setChecked(shown.checked);
                             button->setEnabled(shown.enabled);
                         }});
}

void DialogWindow::AddNumberField(const Description& node, QBoxLayout& into) {
    auto* row = new QHBoxLayout;
    into.addLayout(row);
    auto* label = new QLabel(ToQString(node.label));
    auto* edit = new QLineEdit;
    auto* unit = new QLabel(ToQString(node.unit));
    label->setBuddy(edit);
    edit->setObjectName(QString::fromStdString(node.identifier));
    edit->setAccessibleName(AccessibleName(node.label));
    edit->setAccessibleDescription(ToQString(node.unit));
    edit->setAlignment(Qt::AlignRight);
    ApplyMinimumSize(*edit, node.layout);
    row->addWidget(label);
    row->addWidget(edit);
    row->addWidget(unit);
    // Enter and leaving the field both commit what was typed.
    connect(edit, &QLineEdit::editingFinished, this,
            [this, edit, control = node.node] { CommitTypedText(*edit, *control); });
    // The edit is named twice: as the widget that takes the focus and as the one whose typed text
    // CommitPendingEdits looks for.
    mBindings.push_back({node.node, edit, edit, [label, edit, unit](const Description& shown) {
                             label->setText(ToQString(shown.label));
                             unit->setText(ToQString(shown.unit));
                             // Setting the text also clears the field's modified mark, so a
                             // refused entry is replaced by the current value and not sent again.
                             edit->setText(ToQString(shown.valueText));
                             // With a minimum of 20, a maximum of 20000, no decimals and the unit
                             // Hz, this reads "20 to 20000 Hz".
                             edit->setToolTip(QString("%1 to %2 %3")
                                                  .arg(shown.minimum, 0, 'f', shown.decimalPlaces)
                                                  .arg(shown.maximum, 0, 'f', shown.decimalPlaces)
                                                  .arg(ToQString(shown.unit)));
                             for (QWidget* widget :
                                  {static_cast<QWidget*>(label), static_cast<QWidget*>(edit),
                                   static_cast<QWidget*>(unit)}) {
                                 widget->setEnabled(shown.enabled);
                             }
                         }});
}

void DialogWindow::AddPopup(const Description& node, QBoxLayout& into) {
    auto* row = new QHBoxLayout;
    into.addLayout(row);
    auto* label = new QLabel(ToQString(node.label));
    auto* combo = new QComboBox;
    label->setBuddy(combo);
    combo->setObjectName(QString::fromStdString(node.identifier));
    combo->setAccessibleName(AccessibleName(node.label));
    ApplyMinimumSize(*combo, node.layout);
    row->addWidget(label);
    row->addWidget(combo);
    row->addStretch();
    // The activated signal comes only from the user's choice, not from setCurrentIndex. The
    // entry's stored value goes to the library, since its position in the list need not equal that
    // value.
    connect(combo, &QComboBox::activated, this, [this, combo, control = node.node](int index) {
        const int64_t item = combo->itemData(index).toLongLong();
        Act([&] { return user::PickPopupItem(As<ui::UI_Popup>(control), item); },
            WindowOutcome::kClosed);
    });
    mBindings.push_back({node.node, combo, nullptr, [label, combo](const Description& shown) {
                             label->setText(ToQString(shown.label));
                             // The list is rebuilt only when it differs, because a refresh follows
                             // each action and most leave the entries alone.
                             if (!SameEntries(*combo, shown.entries)) {
                                 combo->clear();
                                 for (const auto& entry : shown.entries) {
                                     combo->addItem(ToQString(entry.text),
                                                    QVariant::fromValue<qlonglong>(entry.value));
                                 }
                             }
                             // When no entry has the selected value, findData gives -1 and the box
                             // shows no choice.
                             combo->setCurrentIndex(combo->findData(
                                 QVariant::fromValue<qlonglong>(shown.selectedItem)));
                             label->setEnabled(shown.enabled);
                             combo->setEnabled(shown.enabled);
                         }});
}

void DialogWindow::AddButton(const Description& node, QBoxLayout& into) {
    auto* button = new QPushButton(ToQString(node.label));
    button->setObjectName(QString::fromStdString(node.identifier));
    button->setAccessibleName(AccessibleName(node.label));
    ApplyMinimumSize(*button, node.layout);
    // The default button is the one that Enter presses from elsewhere in the dialog.
    if (node.role == ButtonRole::kAccept) button->setDefault(true);
    // Kept so that Cancel can press it as the user would.
    if (node.role == ButtonRole::kReject) mRejectButton = button;
    into.addWidget(button);
    // The ending is fixed when the button is made, but Act uses it only if the press really closed
    // the dialog.
    connect(button, &QAbstractButton::clicked, this,
            [this, control = node.node, ending = EndingOf(node.role)] {
                Act([&] { return user::PressButton(As<ui::UI_Button>(control)); }, ending);
            });
    mBindings.push_back({node.node, button, nullptr, [button](const Description& shown) {
                             button->setText(ToQString(shown.label));
                             button->setEnabled(shown.enabled);
                         }});
}

// Runs one user action on the library's dialog and tells whether the control reacted. It turns
// away calls made while another action runs or after the run has ended, so a signal set off by an
// action cannot start a second one inside it.
bool DialogWindow::Act(const std::function<bool()>& action, WindowOutcome ending, bool isCommit) {
    if (mActing || mOutcome != WindowOutcome::kOpen) return false;
    // Text still in a field is committed before another action, so that pressing OK right after
    // typing uses the new value. A commit skips this step, or it would start committing the other
    // fields from within itself.
    if (!isCommit) CommitPendingEdits();
    // A commit can fail or close the dialog, and then the action must not run any more.
    if (mOutcome != WindowOutcome::kOpen) return false;
    mActing = true;
    bool reacted = false;
    // Nothing may leave a slot into Qt's event loop: the failure ends the run
    // and the driver raises it again afterwards.
    try {
        reacted = action();
    } catch (...) {
        mFailure = std::current_exception();
    }
    // Done while mActing is still set, so that signals from the widgets being refreshed start no
    // action. It also runs after a refusal, which puts the dialog's own values back on the screen.
    ShowControls();
    mActing = false;
    // A failure outranks a closed dialog: an action that closes it and then raises ends as failed,
    // not as accepted.
    if (mFailure) {
        EndRun(WindowOutcome::kFailed);
    } else if (mDialog->IsClosed()) {
        EndRun(ending);
    }
    return reacted;
}

void DialogWindow::CommitTypedText(QLineEdit& edit, ui::UI_Node& field) {
    // The modified mark is set by typing alone, so leaving an untouched field sends nothing.
    if (mActing || !edit.isModified()) return;
    // Cleared before the action, so that a second signal for the same text, such as Enter followed
    // by loss of focus, does not commit it twice.
    edit.setModified(false);
    const std::string text = edit.text().toStdString();
    const bool taken =
        Act([&] { return user::TypeText(dynamic_cast<ui::UI_NumberEdit&>(field), text); },
            WindowOutcome::kClosed, true);
    // The field shows its value again; a text it refused is worth a beep.
    if (!taken && mOutcome == WindowOutcome::kOpen) QApplication::beep();
}

// Goes through all the fields even if one commit ends the run; Act then turns the later ones away.
void DialogWindow::CommitPendingEdits() {
    for (const Binding& binding : mBindings) {
        if (binding.typed != nullptr) CommitTypedText(*binding.typed, *binding.node);
    }
}

// Refreshes all the controls and not just the one used, since the dialog's code may change others
// in answer, for example by disabling a field.
void DialogWindow::ShowControls() {
    for (const Binding& binding : mBindings) {
        // What the dialog's code set is shown, not reported back as an edit.
        const QSignalBlocker quiet(binding.focus);
        binding.show(user::DescribeControl(*binding.node));
    }
}

void DialogWindow::EndRun(WindowOutcome outcome) {
    // Set before the window closes: hiding it can take the focus from a field and signal an edit,
    // which Act then ignores because the run is over.
    mOutcome = outcome;
    done(outcome == WindowOutcome::kAccepted ? QDialog::Accepted : QDialog::Rejected);
}

// Draws the window with a border and a title bar of its own, since grab yields only the contents.
// Sizes are in device-independent pixels: contents of 400 by 300 and a font height of 17 give a
// title bar of 17 + 12 = 29 and a whole of 402 by 331, which at a ratio of 2 is an image of 804 by
// 662.
QImage DialogWindow::Picture() {
    constexpr int kFrame = 1;
    constexpr int kTitlePadding = 6;
    const QImage contents = grab().toImage();
    const qreal ratio = contents.devicePixelRatio();
    const QSize size = contents.deviceIndependentSize().toSize();
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleHeight = QFontMetrics(titleFont).height() + 2 * kTitlePadding;

    const QSize whole(size.width() + 2 * kFrame, size.height() + titleHeight + 2 * kFrame);
    QImage picture(whole * ratio, QImage::Format_RGB32);
    // Must be set before the painter starts, so that the coordinates below are scaled like the
    // contents.
    picture.setDevicePixelRatio(ratio);
    // Fills the whole image; what the title bar and the contents leave uncovered remains as the
    // border.
    picture.fill(palette().color(QPalette::Mid));
    QPainter painter(&picture);
    const QRect titleBar(kFrame, kFrame, size.width(), titleHeight);
    painter.fillRect(titleBar, palette().color(QPalette::Window).darker(112));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(titleFont);
    painter.drawText(titleBar, Qt::AlignCenter, windowTitle());
    painter.drawImage(QPoint(kFrame, kFrame + titleHeight), contents);
    return picture;
}

// Pressing the dialog's own button runs its cancel code and ends as rejected; without such a
// button the window is closed instead, which ends as closed.
void DialogWindow::Cancel() {
    if (mRejectButton != nullptr) {
        mRejectButton->click();
    } else {
        reject();
    }
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // QDialog would answer Escape with reject, which ends as closed; going through Cancel makes it
    // count as the dialog's Cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Qt also calls this when the user closes the window from its title bar. The base version is not
// called: the library's dialog is asked to close, and the window goes away through EndRun only if
// it did.
void DialogWindow::reject() {
    Act([this] { return user::CloseWindow(*mDialog); }, WindowOutcome::kClosed);
}

}  // namespace barsandtone::dialogwindow
