/*
 * Gives a Qt text widget a responder that turns edit actions into calls on the widget and reports
 * which of them make sense right now. forWidget() makes an adapter on first request and finds it
 * again through a property on the widget. The constructor registers one handler per action;
 * respondsToAction() and validateUserInterfaceItem() both decide from a fresh state() snapshot, so
 * nothing is cached that typing or selecting could make stale.
 */
#include "PlatformUI/TextEditingResponder.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

namespace {

const char* const adapterProperty = "_platform_textEditingResponder";

bool clipboardHasText()
{
    // mimeData() can be null, so the pointer is tested before it is asked for text.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

// A null widget fails all three casts and gives null, like a widget of another kind.
TextEditingResponder* TextEditingResponder::forWidget(QWidget* widget)
{
    if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QTextEdit*>(widget) && !qobject_cast<QPlainTextEdit*>(widget))
        return nullptr;
    // The property holds a void pointer, which carries no type, so nothing but a
    // TextEditingResponder may be stored under this name.
    if (auto* existing = static_cast<TextEditingResponder*>(widget->property(adapterProperty).value<void*>()))
        return existing;
    auto* adapter = new TextEditingResponder(widget);
    widget->setProperty(adapterProperty, QVariant::fromValue<void*>(adapter));
    // The adapter has no other owner here; the widget's destroyed signal ends its life, so callers
    // must not delete it.
    QObject::connect(widget, &QObject::destroyed, [adapter] { delete adapter; });
    return adapter;
}

TextEditingResponder::TextEditingResponder(QWidget* widget) : widget_(widget)
{
    // Builds one handler from three functions, one per widget class. The casts run when the action
    // arrives, so a handler called after widget_ has cleared matches no branch and does nothing.
    auto each = [this](auto lineEdit, auto textEdit, auto plainEdit) {
        return [this, lineEdit, textEdit, plainEdit](QObject*) {
            if (auto* w = qobject_cast<QLineEdit*>(widget_))
                lineEdit(w);
            else if (auto* t = qobject_cast<QTextEdit*>(widget_))
                textEdit(t);
            else if (auto* p = qobject_cast<QPlainTextEdit*>(widget_))
                plainEdit(p);
        };
    };
    addActionHandler(QStringLiteral("cut:"), each([](QLineEdit* w) { w->cut(); }, [](QTextEdit* w) { w->cut(); },
                                           [](QPlainTextEdit* w) { w->cut(); }));
    addActionHandler(QStringLiteral("copy:"), each([](QLineEdit* w) { w->copy(); }, [](QTextEdit* w) { w->copy(); },
                                            [](QPlainTextEdit* w) { w->copy(); }));
    addActionHandler(QStringLiteral("paste:"), each([](QLineEdit* w) { w->paste(); }, [](QTextEdit* w) { w->paste(); },
                                             [](QPlainTextEdit* w) { w->paste(); }));
    addActionHandler(QStringLiteral("selectAll:"), each([](QLineEdit* w) { w->selectAll(); }, [](QTextEdit* w) { w->selectAll(); },
                                                 [](QPlainTextEdit* w) { w->selectAll(); }));
    addActionHandler(QStringLiteral("undo:"), each([](QLineEdit* w) { w->undo(); }, [](QTextEdit* w) { w->undo(); },
                                            [](QPlainTextEdit* w) { w->undo(); }));
    addActionHandler(QStringLiteral("redo:"), each([](QLineEdit* w) { w->redo(); }, [](QTextEdit* w) { w->redo(); },
                                            [](QPlainTextEdit* w) { w->redo(); }));
    // With no selection, del() on a line edit removes the character after the cursor, while the
    // other two remove nothing. textCursor() returns a copy, but its edits reach the shared
    // document, so it need not be set back.
    addActionHandler(QStringLiteral("delete:"), each([](QLineEdit* w) { w->del(); },
                                              [](QTextEdit* w) { w->textCursor().removeSelectedText(); },
                                              [](QPlainTextEdit* w) { w->textCursor().removeSelectedText(); }));
}

TextEditingResponder::State TextEditingResponder::state() const
{
    // If the widget is gone, every flag stays false, known included.
    State state;
    if (auto* w = qobject_cast<QLineEdit*>(widget_)) {
        state.known = true;
        state.readOnly = w->isReadOnly();
        state.hasSelection = w->hasSelectedText();
        state.canUndo = w->isUndoAvailable();
        state.canRedo = w->isRedoAvailable();
    } else if (auto* t = qobject_cast<QTextEdit*>(widget_)) {
        state.known = true;
        state.readOnly = t->isReadOnly();
        state.hasSelection = t->textCursor().hasSelection();
        state.canUndo = t->document()->isUndoAvailable();
        state.canRedo = t->document()->isRedoAvailable();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) {
        state.known = true;
        state.readOnly = p->isReadOnly();
        state.hasSelection = p->textCursor().hasSelection();
        state.canUndo = p->document()->isUndoAvailable();
        state.canRedo = p->document()->isRedoAvailable();
    }
    return state;
}

bool TextEditingResponder::respondsToAction(const QString& action) const
{
    if (action == QLatin1String("undo:") || action == QLatin1String("redo:")) {
        const State now = state();
        // After a single edit has been undone, canUndo is false and canRedo true: "undo:" is
        // declined here while "redo:" is still accepted.
        if (now.readOnly || !(action == QLatin1String("undo:") ? now.canUndo : now.canRedo))
            return false;
    }
    return Responder::respondsToAction(action);
}

bool TextEditingResponder::validateUserInterfaceItem(UserInterfaceItem* item)
{
    // A null item counts as an empty action, which passes to the final return as long as the
    // widget is known.
    const QString action = item ? item->action() : QString();
    const State now = state();
    if (!now.known)
        return false;
    if (action == QLatin1String("copy:"))
        return now.hasSelection;
    if (action == QLatin1String("cut:") || action == QLatin1String("delete:"))
        return now.hasSelection && !now.readOnly;
    if (action == QLatin1String("paste:"))
        return !now.readOnly && clipboardHasText();
    if (action == QLatin1String("undo:"))
        return now.canUndo && !now.readOnly;
    if (action == QLatin1String("redo:"))
        return now.canRedo && !now.readOnly;
    // Reached by "selectAll:" and by actions without a rule above, which need no particular state.
    return true;
}

} // namespace platform
