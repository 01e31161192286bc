#pragma once
// Qt's own text widgets in the responder chain: a focused line edit, text edit
// or plain text edit answers the Edit menu's standard actions ("cut:", "copy:",
// "paste:", "selectAll:", "undo:", "redo:", "delete:") and validates them from
// its own state.

#include "PlatformUI/Responder.h"

#include <QPointer>

namespace platform {

class TextEditingResponder : public Responder {
public:
    // The adapter for a Qt text widget, or null for any other widget. One
    // adapter per widget, living as long as the widget.
    static TextEditingResponder* forWidget(QWidget* widget);

    // Undo and redo only while the widget has its own step to take: past
    // its history they go on down the chain to the window's undo manager,
    // so a focused, untouched field never swallows the document's undo.
    bool respondsToAction(const QString& action) const override;
    bool validateUserInterfaceItem(UserInterfaceItem* item) override;
    QString responderName() const override { return QStringLiteral("TextEditing"); }

private:
    explicit TextEditingResponder(QWidget* widget);
    struct State {
        bool known = false; // a text widget of Qt's
        bool readOnly = false;
        bool hasSelection = false;
        bool canUndo = false;
        bool canRedo = false;
    };
    State state() const;
    QPointer<QWidget> widget_;
};

} // namespace platform
