/*
 * Builds a message dialog with a row of buttons and reports which one answered it, as
 * AlertFirstButtonReturn plus the button's index. Clicks, key equivalents, a presenter's reply and
 * a dismissed dialog all go through finish(), which accepts only the first answer; a sheet ended
 * by its window is recorded in that sheet's own callback. runModal() blocks until there is an
 * answer, while beginSheetModalForWindow() returns at once and calls its completion later. A
 * presenter, when set, stands in for the dialog in both.
 */
#include "PlatformUI/Alert.h"

#include "Platform/RunLoop.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/UITr.h"
#include "PlatformUI/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace platform {

namespace {

// One presenter for all alerts of the process. While it is empty, alerts show their real dialog.
Alert::Presenter& presenter()
{
    static Alert::Presenter p;
    return p;
}

// Titles come translated from any area; the English ones are recognised too.
bool isCancelTitle(const QString& title) { return title == QLatin1String("Cancel") || title == UITr::tr("Cancel"); }
bool isDontSaveTitle(const QString& title)
{
    return title == UITr::tr("Don’t Save") || title == QStringLiteral("Don’t Save") || title == QLatin1String("Don't Save");
}

} // namespace

AlertButton::AlertButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    // Push buttons in a QDialog are auto-default, so Return would follow the focus. layout()
    // instead picks the default by key equivalent.
    setAutoDefault(false);
    setDefault(false);
}

Alert::Alert(QObject* parent) : QObject(parent)
{
    // These flags ask for a title bar without a close button, so the alert is meant to be answered
    // by its buttons.
    dialog_ = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The dialog belongs to the alert and must survive closing, so that the alert can be shown
    // again.
    dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* outer = new QVBoxLayout(dialog_);
    auto* body = new QHBoxLayout;
    auto* iconLabel = new QLabel(dialog_);
    // layout() finds the label by this name.
    iconLabel->setObjectName(QStringLiteral("alertIcon"));
    iconLabel->setAlignment(Qt::AlignTop);
    body->addWidget(iconLabel);
    auto* texts = new QVBoxLayout;
    messageLabel_ = new QLabel(dialog_);
    messageLabel_->setObjectName(QStringLiteral("alertMessage"));
    messageLabel_->setWordWrap(true);
    QFont bold = messageLabel_->font();
    bold.setBold(true);
    messageLabel_->setFont(bold);
    informativeLabel_ = new QLabel(dialog_);
    informativeLabel_->setObjectName(QStringLiteral("alertInformative"));
    informativeLabel_->setWordWrap(true);
    texts->addWidget(messageLabel_);
    texts->addWidget(informativeLabel_);
    accessoryHost_ = new QVBoxLayout;
    texts->addLayout(accessoryHost_);
    body->addLayout(texts, 1);
    outer->addLayout(body);
    buttonRow_ = new QHBoxLayout;
    // The stretch stays at index 0 and pushes the buttons to the right; addButtonWithTitle()
    // relies on it when it inserts at index 1.
    buttonRow_->addStretch(1);
    outer->addLayout(buttonRow_);
    dialog_->installEventFilter(this);
    connect(dialog_, &QDialog::rejected, this, [this] {
        // The window was closed some other way: answer as Escape would.
        if (answered_)
            return;
        for (int i = 0; i < buttons_.size(); ++i)
            if (buttons_.at(i)->keyEquivalent() == QString(QChar(EscapeCharacter))) {
                finish(AlertFirstButtonReturn + i);
                return;
            }
        // No button has Escape, as with a lone OK: the first one answers.
        finish(AlertFirstButtonReturn);
    });
}

Alert::~Alert() { delete dialog_.data(); }

Alert* Alert::alertWithError(const Error& error)
{
    // Created without a parent, so the caller has to delete it or give it one. Recovery option i
    // answers as AlertFirstButtonReturn + i.
    auto* alert = new Alert;
    alert->setMessageText(error.localizedDescription());
    alert->setInformativeText(error.localizedRecoverySuggestion());
    const QStringList options = error.localizedRecoveryOptions();
    for (const QString& option : options)
        alert->addButtonWithTitle(option);
    return alert;
}

void Alert::setMessageText(const QString& text)
{
    messageText_ = text;
    messageLabel_->setText(text);
}

void Alert::setInformativeText(const QString& text)
{
    informativeText_ = text;
    informativeLabel_->setText(text);
    informativeLabel_->setVisible(!text.isEmpty());
}

AlertButton* Alert::addButtonWithTitle(const QString& title)
{
    auto* button = new AlertButton(title, dialog_);
    // Position in order of adding, which fixes the response. Adding Save, Cancel and Don’t Save
    // gives them offsets 0, 1 and 2 with Return, Escape and Command-D, and shows them from right
    // to left.
    const int index = int(buttons_.size());
    button->setTag(AlertFirstButtonReturn + index);
    // The first button takes Return even when it is titled Cancel.
    if (index == 0) {
        button->setKeyEquivalent(QString(QChar(CarriageReturnCharacter)));
    } else if (isCancelTitle(title)) {
        button->setKeyEquivalent(QString(QChar(EscapeCharacter)));
    } else if (isDontSaveTitle(title)) {
        button->setKeyEquivalent(QStringLiteral("d"));
        button->setKeyEquivalentModifierMask(CommandKeyMask);
    }
    buttons_.append(button);
    // The first button sits at the right, later ones to its left.
    buttonRow_->insertWidget(1, button);
    // Keys go to the focused widget first, so the buttons are filtered as well as the dialog.
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, index] { finish(AlertFirstButtonReturn + index); });
    return button;
}

QCheckBox* Alert::suppressionButton()
{
    // Created on first request and hidden; layout() shows it when the alert is set to offer it.
    if (!suppressionButton_) {
        suppressionButton_ = new QCheckBox(UITr::tr("Do not show this message again"), dialog_);
        suppressionButton_->setVisible(false);
        suppressionButton_->installEventFilter(this);
    }
    return suppressionButton_;
}

bool Alert::isSuppressed() const { return suppressionButton_ && suppressionButton_->isChecked(); }

void Alert::setAccessoryView(QWidget* view)
{
    // Setting the same view again must stop here, or the delete below would destroy the view about
    // to be installed.
    if (accessoryView_ == view)
        return;
    delete accessoryView_.data();
    accessoryView_ = view;
    if (view) {
        view->setParent(dialog_);
        accessoryHost_->addWidget(view);
    }
}

QDialog* Alert::window()
{
    layout();
    return dialog_;
}

bool Alert::isShown() const { return dialog_ && dialog_->isVisible(); }

void Alert::layout()
{
    // An alert needs at least one way to be answered.
    if (buttons_.isEmpty())
        addButtonWithTitle(UITr::tr("OK"));
    if (showsSuppressionButton_) {
        QCheckBox* box = suppressionButton();
        // layout() runs on each showing, and the box must be added only once.
        if (accessoryHost_->indexOf(box) < 0)
            accessoryHost_->addWidget(box);
        box->setVisible(true);
    } else if (suppressionButton_) {
        suppressionButton_->setVisible(false);
    }
    if (auto* iconLabel = dialog_->findChild<QLabel*>(QStringLiteral("alertIcon"))) {
        QIcon icon = icon_;
        if (icon.isNull()) {
            const QStyle::StandardPixmap standard = style_ == AlertStyle::Critical ? QStyle::SP_MessageBoxCritical
                : style_ == AlertStyle::Informational                             ? QStyle::SP_MessageBoxInformation
                                                                                  : QStyle::SP_MessageBoxWarning;
            icon = dialog_->style()->standardIcon(standard);
        }
        iconLabel->setPixmap(icon.pixmap(48, 48));
    }
    // Follows the key equivalents as they are now, so reassigning Return to another button moves
    // the default with it.
    for (AlertButton* b : buttons_)
        b->setDefault(b->keyEquivalent() == QString(QChar(CarriageReturnCharacter)));
    dialog_->setWindowTitle(QString());
    laidOut_ = true;
}

int Alert::runModal()
{
    layout();
    // Clears what an earlier showing left behind, including a sheet completion that must not run
    // for this one.
    answered_ = false;
    pending_ = {};
    sheetWindow_ = nullptr;
    if (presenter()) {
        QPointer<Alert> self(this);
        presenter()(*this, [self](int response) {
            if (self)
                self->finish(response);
        });
        // A presenter that answered before returning needs no loop. One that answers later is
        // waited for here while events go on being handled.
        if (!answered_) {
            QEventLoop loop;
            QPointer<Alert> guard(this);
            while (guard && !answered_)
                loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
        return response_;
    }
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->exec();
    // The answer is taken from response_, not from exec(), because finish() closes the dialog with
    // Accepted whichever button was chosen.
    return response_;
}

void Alert::beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion)
{
    layout();
    answered_ = false;
    pending_ = std::move(completion);
    sheetWindow_ = nullptr;
    if (presenter()) {
        QPointer<Alert> self(this);
        presenter()(*this, [self](int response) {
            // A sheet's completion always comes from a later turn, as a person's would.
            RunLoop::performOnNextTurn([self, response] {
                if (self)
                    self->finish(response);
            }, self);
        });
        return;
    }
    // A platform Window runs the sheet itself. Any other widget gets a window-modal dialog, and a
    // null window an application-modal one.
    if (auto* platformWindow = qobject_cast<Window*>(window)) {
        sheetWindow_ = platformWindow;
        QPointer<Alert> self(this);
        platformWindow->beginSheet(dialog_, [self](int code) {
            if (!self)
                return;
            // The window ended the sheet itself (it closed): treat as cancelled.
            if (!self->answered_) {
                // Marked before the completion runs, and the completion is moved out first, so it
                // cannot be called a second time.
                self->answered_ = true;
                self->response_ = code;
                if (auto done = std::exchange(self->pending_, {}))
                    done(code);
            }
        });
        return;
    }
    // The flags are passed again because setParent() resets them; without them the dialog would be
    // embedded in the window.
    if (window)
        dialog_->setParent(window, Qt::Sheet | Qt::Dialog);
    dialog_->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog_->open();
}

void Alert::pressButtonAtIndex(int index)
{
    // Takes the same path as a click; an index out of range is ignored.
    if (index >= 0 && index < buttons_.size())
        finish(AlertFirstButtonReturn + index);
}

void Alert::finish(int response)
{
    if (answered_)
        return;
    // Set before anything is closed: closing can call back into the sheet and rejected handlers,
    // which check it to leave the answer alone.
    answered_ = true;
    response_ = response;
    QPointer<Alert> self(this);
    if (sheetWindow_) {
        Window* window = qobject_cast<Window*>(sheetWindow_.data());
        sheetWindow_ = nullptr;
        // The window's completion above sees answered_ set; ours runs here.
        window->endSheet(dialog_, response);
    } else if (dialog_ && dialog_->isVisible()) {
        // Accepted for every response, so that rejected is not emitted for a dialog that has been
        // answered.
        dialog_->done(QDialog::Accepted);
    }
    // Closing runs other code, which may have deleted the alert.
    if (!self)
        return;
    // Emptied before the call, so the completion may start another sheet on this alert without its
    // new completion being lost.
    if (auto done = std::exchange(pending_, {}))
        done(response);
}

bool Alert::handleKey(QKeyEvent* event)
{
    const Event e = Event::fromQKeyEvent(*event);
    const KeyEquivalent pressed = KeyEquivalent::fromEvent(e);
    if (pressed.isEmpty())
        return false;
    for (int i = 0; i < buttons_.size(); ++i) {
        AlertButton* b = buttons_.at(i);
        KeyEquivalent mine = KeyEquivalent::fromItem(b->keyEquivalent(), b->keyEquivalentModifierMask());
        if (mine.isEmpty())
            continue;
        // The Enter key answers as Return does.
        KeyEquivalent asPressed = pressed;
        if (asPressed.character == QChar(EnterCharacter))
            asPressed.character = QChar(CarriageReturnCharacter);
        // Keypad Enter arrives with the keypad modifier; once that is removed and the character
        // mapped to Return, it matches the first button.
        asPressed.modifiers &= ~NumericPadKeyMask;
        if (mine == asPressed) {
            finish(AlertFirstButtonReturn + i);
            return true;
        }
    }
    // Return and Escape never fall through to the dialog's own handling.
    const QChar c = pressed.character;
    // Reporting these as handled keeps QDialog from rejecting on Escape or clicking a default
    // button on Return when no button matched.
    return c == QChar(CarriageReturnCharacter) || c == QChar(EnterCharacter) || c == QChar(EscapeCharacter);
}

bool Alert::eventFilter(QObject* watched, QEvent* event)
{
    // Covers the dialog and its direct children that have the filter installed, namely the buttons
    // and the suppression box.
    if (event->type() == QEvent::KeyPress && (watched == dialog_ || watched->parent() == dialog_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space still presses the focused button, as a person expects.
        if (key->key() == Qt::Key_Space)
            return false;
        if (handleKey(key))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// Applies to every alert shown afterwards; passing an empty function brings the real dialogs back.
void Alert::setPresenter(Presenter p) { presenter() = std::move(p); }

bool Alert::hasPresenter() { return static_cast<bool>(presenter()); }

} // namespace platform
