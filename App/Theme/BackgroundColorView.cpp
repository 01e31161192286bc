#include "App/Theme/BackgroundColorView.h"

#include <QPaintEvent>
#include <QPainter>

namespace velloc {

BackgroundColorView::BackgroundColorView(QWidget* parent) : QWidget(parent) { setBackgroundColor(backgroundColor_); }

void BackgroundColorView::setBackgroundColor(const QColor& color)
{
    // Rows set their line's colour as they paint: the same colour must not
    // ask for another paint, or an idle window paints for ever.
    const bool changed = color != backgroundColor_;
    backgroundColor_ = color;
    setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
    if (changed)
        update();
}

void BackgroundColorView::setBackgroundColorThemeKey(const QString& key)
{
    backgroundColorThemeKey_ = key;
    if (key.isEmpty()) {
        VLIThemedAppearance::removeThemedAppearanceClient(this);
        return;
    }
    VLIThemedAppearance::addThemedAppearanceClient(this);
    takeThemeColor();
}

void BackgroundColorView::takeThemeColor()
{
    if (!backgroundColorThemeKey_.isEmpty())
        setBackgroundColor(VLIThemedAppearance::appearance()->colorForKeyPath(backgroundColorThemeKey_));
}

void BackgroundColorView::themedAppearanceDidChange(VLIThemedAppearance*) { takeThemeColor(); }

void BackgroundColorView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (const QRect& r : event->region())
        painter.fillRect(r, backgroundColor_);
}

} // namespace velloc
