/*
 * Keeps scroll bar policies and background in step with the style and palette. The setters and
 * style changes lead to updateScrollers, appearance changes to updateBackgroundColor, and the
 * constructor runs both once for the starting state.
 */
#include "App/Extensions/VLIScrollView.h"

#include "VellocUI/VLUIColor.h"

#include <QEvent>
#include <QStyle>

namespace velloc {

VLIScrollView::VLIScrollView(QWidget* parent) : platform::ScrollView(parent)
{
    setFrameShape(QFrame::NoFrame);
    updateScrollers();
    updateBackgroundColor();
}

bool VLIScrollView::usesOverlayScrollers() const { return style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) != 0; }

void VLIScrollView::setHasVerticalScroller(bool has)
{
    hasVertical_ = has;
    updateScrollers();
}

void VLIScrollView::setHasHorizontalScroller(bool has)
{
    hasHorizontal_ = has;
    updateScrollers();
}

void VLIScrollView::updateScrollers()
{
    const Qt::ScrollBarPolicy shown = usesOverlayScrollers() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    // A scroller the view does not have stays off whatever the style.
    setVerticalScrollBarPolicy(hasVertical_ ? shown : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(hasHorizontal_ ? shown : Qt::ScrollBarAlwaysOff);
}

void VLIScrollView::updateBackgroundColor()
{
    // Setting the palette below sends a palette change of its own.
    if (updatingBackground_)
        return;
    // Set before setPalette, which delivers its change event before returning: changeEvent then
    // calls this method again, and the flag ends that inner call instead of letting it recurse.
    updatingBackground_ = true;
    const QColor background = VLUIColor::contentBackgroundPlatformColor();
    QPalette p = palette();
    // All three groups get the colour, so the background stays the same when the window loses
    // focus or the view is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::Base, background);
    }
    setPalette(p);
    viewport()->setAutoFillBackground(true);
    viewport()->update();
    updatingBackground_ = false;
}

void VLIScrollView::changeEvent(QEvent* event)
{
    platform::ScrollView::changeEvent(event);
    switch (event->type()) {
    case QEvent::StyleChange:
        updateScrollers();
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
        updateBackgroundColor();
        break;
    default:
        break;
    }
}

} // namespace velloc
