/*
 * Reports text changes, Return and Escape to a delegate, which is not owned and may be null. Keys
 * not handled here keep their usual line edit behaviour.
 */
#include "App/Extensions/VLISearchField.h"

#include "App/Theme/VLIToolbarImages.h"
#include "App/Tr.h"

#include <QKeyEvent>

namespace velloc {

VLISearchField::VLISearchField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("SearchField"));
    setPlaceholderText(Tr::tr("Search"));
    setClearButtonEnabled(true);
    addAction(VLIToolbarImage(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    setAccessibleName(Tr::tr("Search"));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (delegate_)
            delegate_->searchFieldTextDidChange(this, text);
    });
}

QSize VLISearchField::maximumFieldSize() { return QSize(220, 28); }

void VLISearchField::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries the keypad modifier; Shift+Return and the like go to the
    // base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (delegate_)
                delegate_->searchFieldDidPerformSearch(this, text());
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
            // Clearing emits textChanged, so the delegate hears of the empty text before the
            // cancel. Escape in an empty field skips this and goes to the base class.
            clear();
            if (delegate_)
                delegate_->searchFieldDidCancel(this);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace velloc
