/*
 * An accessory button whose focus and clicks follow what it stands for. It may take the focus only
 * while its parent, as a VLIMetadataItemFocusChooser, names it, and it passes clicks on only while
 * it has an action. The focus policy is a stored copy of the parent's answer, so a parent whose
 * choice changes must call refreshFocusPolicy.
 */
#include "App/ContentTableView/VLIMetadataItemIconImageView.h"

#include <QEvent>

namespace velloc {

VLIMetadataItemIconImageView::VLIMetadataItemIconImageView(QWidget* parent) : VLIAccessoryButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Assistive technologies skip an icon that does nothing when pressed.
    setAccessibleName(QString());
}

VLIMetadataItemIconImageView* VLIMetadataItemIconImageView::iconWithImage(const QImage& image, QWidget* parent)
{
    auto* icon = new VLIMetadataItemIconImageView(parent);
    icon->setImage(image);
    icon->resize(icon->sizeHint());
    return icon;
}

bool VLIMetadataItemIconImageView::acceptsFirstResponder() const
{
    // The cast gives null for no parent as well as for one that is no chooser; the icon then
    // refuses the focus.
    auto* item = dynamic_cast<VLIMetadataItemFocusChooser*>(parentWidget());
    return item && item->viewAcceptingFirstResponder() == this;
}

void VLIMetadataItemIconImageView::refreshFocusPolicy()
{
    setFocusPolicy(acceptsFirstResponder() ? Qt::StrongFocus : Qt::NoFocus);
}

void VLIMetadataItemIconImageView::setAction(const QString& action)
{
    VLIAccessoryButton::setAction(action);
    refreshFocusPolicy();
}

void VLIMetadataItemIconImageView::performClick()
{
    // Without an action the icon is a picture.
    if (action().isEmpty())
        return;
    VLIAccessoryButton::performClick();
}

void VLIMetadataItemIconImageView::changeEvent(QEvent* event)
{
    VLIAccessoryButton::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        refreshFocusPolicy();
}

} // namespace velloc
