#include "App/Sync/SyncToolbarItemButton.h"


#include <QPainter>
#include <QPixmap>

namespace velloc {

SyncToolbarItemButton::SyncToolbarItemButton(const QString& itemIdentifier, QObject* parent) : VLIToolbarItem(itemIdentifier, parent) {}

void SyncToolbarItemButton::setEnabledCondition(std::function<bool()> condition)
{
    condition_ = std::move(condition);
    updateEnabledState();
}

void SyncToolbarItemButton::updateEnabledState()
{
    validate();
}

void SyncToolbarItemButton::validate()
{
    // The condition first: where it does not allow syncing, the chain is not asked.
    if (condition_ && !condition_()) {
        setEnabled(false);
        if (QWidget* v = view())
            v->setEnabled(false);
        return;
    }
    validateButton();
}

void SyncToolbarItemButton::setIdleImage(const QIcon& image)
{
    idleImage_ = image;
    showState();
}

void SyncToolbarItemButton::syncingStarted()
{
    syncing_ = true;
    showState();
}

void SyncToolbarItemButton::syncingStopped()
{
    syncing_ = false;
    showState();
}

void SyncToolbarItemButton::showState()
{
    if (!syncing_) {
        setImage(idleImage_);
        return;
    }
    // While syncing: the idle image with a dot in the highlight colour, so the
    // state reads at a glance in every appearance.
    QIcon busy;
    for (const int side : {16, 22, 24, 32, 48}) {
        QPixmap pixmap = idleImage_.pixmap(side, side);
        if (pixmap.isNull()) {
            pixmap = QPixmap(side, side);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x35, 0x84, 0xe4));
        const qreal dot = side * 0.36;
        painter.drawEllipse(QRectF(side - dot, side - dot, dot, dot));
        painter.end();
        busy.addPixmap(pixmap);
    }
    setImage(busy);
}

} // namespace velloc
