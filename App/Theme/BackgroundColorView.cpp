#include "App/Theme/BackgroundColorView.h"

#include <QPaintEvent>
#include <QPainter>

namespace velloc {

BackgroundColorView::BackgroundColorView(QWidget* parent) : QWidget(parent) { setBackgroundColor(backgroundColor_); }

void BackgroundColorView::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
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
