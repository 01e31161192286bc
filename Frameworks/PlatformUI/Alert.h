#pragma once
// Alerts: a message, informative text, up to any number of buttons whose
// position gives the response (1000, 1001, 1002, …), an optional suppression
// check box and accessory view, shown application-modal (runModal) or as a
// sheet on a window with a completion.
//
// Return presses the button whose key equivalent is "\r" (the first button
// unless changed), Escape the one with "\x1b" (a button titled "Cancel" gets
// it). Tests answer alerts through a presenter instead of a person.

#include "Platform/Error.h"
#include "PlatformUI/Event.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <functional>

class QCheckBox;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace platform {

inline constexpr int AlertFirstButtonReturn = 1000;
inline constexpr int AlertSecondButtonReturn = 1001;
inline constexpr int AlertThirdButtonReturn = 1002;

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

class AlertButton : public QPushButton {
    Q_OBJECT
public:
    explicit AlertButton(const QString& title, QWidget* parent = nullptr);
    QString title() const { return text(); }
    QString keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const QString& key) { keyEquivalent_ = key; }
    unsigned keyEquivalentModifierMask() const { return modifierMask_; }
    void setKeyEquivalentModifierMask(unsigned mask) { modifierMask_ = mask; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

private:
    QString keyEquivalent_;
    unsigned modifierMask_ = 0;
    int tag_ = 0;
};

class Alert : public QObject {
    Q_OBJECT
public:
    explicit Alert(QObject* parent = nullptr);
    ~Alert() override;
    // Message from the description, informative text from the recovery
    // suggestion, buttons from the recovery options (else "OK").
    static Alert* alertWithError(const Error& error);

    QString messageText() const { return messageText_; }
    void setMessageText(const QString& text);
    QString informativeText() const { return informativeText_; }
    void setInformativeText(const QString& text);
    AlertStyle alertStyle() const { return style_; }
    void setAlertStyle(AlertStyle style) { style_ = style; }
    QIcon icon() const { return icon_; }
    void setIcon(const QIcon& icon) { icon_ = icon; }

    AlertButton* addButtonWithTitle(const QString& title);
    QList<AlertButton*> buttons() const { return buttons_; }

    bool showsSuppressionButton() const { return showsSuppressionButton_; }
    void setShowsSuppressionButton(bool shows) { showsSuppressionButton_ = shows; }
    QCheckBox* suppressionButton();
    bool isSuppressed() const; // the suppression box is checked
    QWidget* accessoryView() const { return accessoryView_; }
    void setAccessoryView(QWidget* view); // takes ownership

    // Application-modal; returns the response of the button chosen.
    int runModal();
    // A sheet on `window` (application-modal when there is none).
    void beginSheetModalForWindow(QWidget* window, std::function<void(int response)> completion);
    // Ends a shown alert as if its button at `index` was pressed.
    void pressButtonAtIndex(int index);

    // The alert's window (made on first use; laid out when shown).
    QDialog* window();
    bool isShown() const;

    // Tests: when set, alerts are handed to the presenter instead of shown; it
    // answers through `respond` (now or later).
    using Presenter = std::function<void(Alert& alert, std::function<void(int response)> respond)>;
    static void setPresenter(Presenter presenter);
    static bool hasPresenter();

private:
    void layout();
    void finish(int response);
    bool handleKey(QKeyEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString messageText_;
    QString informativeText_;
    AlertStyle style_ = AlertStyle::Warning;
    QIcon icon_;
    QList<AlertButton*> buttons_;
    bool showsSuppressionButton_ = false;
    QCheckBox* suppressionButton_ = nullptr;
    QPointer<QWidget> accessoryView_;
    QPointer<QDialog> dialog_;
    QLabel* messageLabel_ = nullptr;
    QLabel* informativeLabel_ = nullptr;
    QVBoxLayout* accessoryHost_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    std::function<void(int)> pending_;
    QPointer<QWidget> sheetWindow_;
    int response_ = 0;
    bool answered_ = false;
    bool laidOut_ = false;
};

} // namespace platform
