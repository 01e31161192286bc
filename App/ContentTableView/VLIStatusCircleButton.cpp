#include "App/ContentTableView/VLIStatusCircleButton.h"

#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocUI/VLUIColor.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <cmath>

namespace velloc {

namespace {

using Kind = VLIStatusCircleState::Kind;

// How strongly a circle that is not available now shows.
constexpr double DimmedOpacity = 0.45;

QPainterPath circlePath(const QSizeF& size)
{
    const double d = std::max(0.0, size.width() - 2.0);
    QPainterPath path;
    path.addEllipse(QRectF((size.width() - d) / 2, (size.height() - d) / 2, d, d));
    return path;
}

} // namespace

// ---- state ----

VLIStatusCircleState VLIStatusCircleState::forTask(const VLMTask* task)
{
    VLIStatusCircleState state;
    if (!task || task->hasBeenDeletedOrInvalidated())
        return state;
    state.isForProject = task->isProjectRoot();
    state.flagged = task->isEffectiveFlagged();
    state.repeating = task->repeats();
    if (task->isEffectiveDropped())
        state.kind = Kind::Dropped;
    else if (task->isEffectiveCompleted())
        state.kind = Kind::Completed;
    else if (task->effectiveStatus() == VLMTask::StatusOnHold)
        state.kind = Kind::OnHold;
    else if (task->isBlockedByFutureStartDate())
        state.kind = Kind::Deferred;
    else if (task->isBlocked())
        state.kind = Kind::Blocked;
    else
        state.kind = Kind::Available;
    // Dates no longer matter once the item is done with.
    if (state.kind != Kind::Completed && state.kind != Kind::Dropped) {
        if (task->isOverdue())
            state.dateStatus = VLIConditionalDisplayDateStatusOverdue;
        else if (task->isDueSoon())
            state.dateStatus = VLIConditionalDisplayDateStatusDueSoon;
    }
    return state;
}

bool VLIStatusCircleState::isDimmed() const
{
    return kind == Kind::Blocked || kind == Kind::Deferred || kind == Kind::OnHold || kind == Kind::Dropped;
}

QString VLIStatusCircleState::accessibleDescription() const
{
    QStringList parts;
    switch (kind) {
    case Kind::None: return QString();
    case Kind::Available: parts << Tr::tr("Available", "The state a status circle reads out"); break;
    case Kind::Blocked: parts << Tr::tr("Blocked", "The state a status circle reads out"); break;
    case Kind::Deferred: parts << Tr::tr("Deferred", "The state a status circle reads out"); break;
    case Kind::OnHold: parts << Tr::tr("On Hold", "The state a status circle reads out"); break;
    case Kind::Completed: parts << Tr::tr("Completed", "The state a status circle reads out"); break;
    case Kind::Dropped: parts << Tr::tr("Dropped", "The state a status circle reads out"); break;
    }
    if (dateStatus == VLIConditionalDisplayDateStatusOverdue)
        parts << Tr::tr("Overdue", "A status circle's date state");
    else if (dateStatus == VLIConditionalDisplayDateStatusDueSoon)
        parts << Tr::tr("Due Soon", "A status circle's date state");
    if (flagged)
        parts << Tr::tr("Flagged", "A status circle's flag state");
    if (repeating)
        parts << Tr::tr("Repeating", "A status circle's repetition state");
    return QLocale().createSeparatedList(parts);
}

// ---- the button ----

VLIStatusCircleButton::VLIStatusCircleButton(QWidget* parent) : VLIAccessoryButton(parent)
{
    setBoundsChecker(std::make_shared<VLIBoundsChecker>(circlePath));
    setAccessibleName(Tr::tr("Status", "The status circle's accessible name before its row names it"));
    setCursor(Qt::PointingHandCursor);
}

VLIStatusCircleButton::~VLIStatusCircleButton() = default;

QSize VLIStatusCircleButton::sizeHint() const { return QSize(18, 18); }

QRectF VLIStatusCircleButton::circleRect() const
{
    const double d = generatedDiameter_.value_or(std::max(0.0, width() - 2.0));
    return QRectF((width() - d) / 2, (height() - d) / 2, d, d);
}

void VLIStatusCircleButton::updateWithTask(VLMTask* task, BKTreeNode* node)
{
    if (task != task_ || node != node_.get()) {
        task_ = task;
        node_ = node ? node->shared_from_this() : nullptr;
    }
    refreshState();
}

void VLIStatusCircleButton::refreshState()
{
    // Nothing to show without both; what was shown stays.
    if (!task_ || !node_)
        return;
    ++stateReads_;
    const VLIStatusCircleState state = VLIStatusCircleState::forTask(task_);
    const double diameter = std::max(0.0, width() - 2.0);
    if (state == state_ && generatedDiameter_ == diameter)
        return;
    state_ = state;
    generatedDiameter_ = diameter;
    setAccessibleDescription(state_.accessibleDescription());
    setToolTip(state_.kind == Kind::Completed || state_.kind == Kind::Dropped
                   ? Tr::tr("Click to mark as remaining.", "The status circle's tip on a completed or dropped item")
                   : Tr::tr("Click to complete; Alt-click to drop.", "The status circle's tip on a remaining item"));
    update();
}

void VLIStatusCircleButton::resizeEvent(QResizeEvent* event)
{
    VLIAccessoryButton::resizeEvent(event);
    if (generatedDiameter_)
        generatedDiameter_ = std::max(0.0, width() - 2.0);
}

void VLIStatusCircleButton::mouseReleaseEvent(QMouseEvent* event)
{
    releaseModifiers_ = event->modifiers();
    VLIAccessoryButton::mouseReleaseEvent(event);
    releaseModifiers_ = Qt::NoModifier;
}

void VLIStatusCircleButton::performClick()
{
    if (statusDelegate_) {
        statusDelegate_->accessoryButtonPressed(this);
    } else {
        const QString action = releaseModifiers_ & Qt::AltModifier ? VLIToggleDroppedStateAction : VLIToggleCompletionStateAction;
        sendActionFromView(action, this, this);
    }
    emit accessoryButtonClicked();
}

QColor VLIStatusCircleButton::ringColor() { return VLUIColor::metadataTextPlatformColor(); }

QColor VLIStatusCircleButton::completedColor() { return VLUIColor::metadataTextPlatformColor(); }

QColor VLIStatusCircleButton::overdueColor() { return VLUIColor::colorNamed(QStringLiteral("conditionalDisplayOverdueText")); }

QColor VLIStatusCircleButton::dueSoonColor() { return VLUIColor::colorNamed(QStringLiteral("conditionalDisplayDueSoonText")); }

QColor VLIStatusCircleButton::flaggedColor()
{
    return VLIMetadataItemsLayoutManager::tintColorForAppAreaIdentifier(VLMAppAreaIdentifier::Flagged);
}

void VLIStatusCircleButton::drawContents(QPainter& painter, const QRectF&)
{
    if (state_.kind == Kind::None)
        return;
    const QRectF circle = circleRect();
    if (circle.width() <= 2)
        return;
    // Every row that scrolls in paints one: each look is drawn once, at the
    // screen's scale, and then copied (antialiased strokes cost far more).
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPointF origin(std::floor(circle.left()), std::floor(circle.top()));
    const QRectF local = circle.translated(-origin);
    const QSize pixels(int(std::ceil((local.right() + 1) * scale)), int(std::ceil((local.bottom() + 1) * scale)));
    // The key holds the look's numbers as they are (formatting them cost a
    // good part of the paint): two UTF-16 units for each 32 bits.
    const auto bits = [](double value) { return quint32(std::lround(value * 64)); };
    const quint32 parts[] = {quint32(state_.kind), state_.dateStatus, quint32(state_.flagged), quint32(state_.repeating),
                             quint32(state_.isForProject), bits(local.x()), bits(local.y()), bits(local.width()), bits(scale),
                             ringColor().rgba(), completedColor().rgba(), flaggedColor().rgba(), overdueColor().rgba(),
                             dueSoonColor().rgba(), VLUIColor::contentBackgroundPlatformColor().rgba()};
    static const QString prefix = QStringLiteral("velloc-status-circle:");
    QString key;
    key.reserve(prefix.size() + 2 * qsizetype(std::size(parts)));
    key.append(prefix);
    for (const quint32 part : parts) {
        key.append(QChar(char16_t(part & 0xffff)));
        key.append(QChar(char16_t(part >> 16)));
    }
    QPixmap look;
    if (!QPixmapCache::find(key, &look)) {
        look = QPixmap(pixels);
        look.setDevicePixelRatio(scale);
        look.fill(Qt::transparent);
        QPainter offscreen(&look);
        offscreen.setRenderHints(painter.renderHints());
        drawCircle(offscreen, local);
        offscreen.end();
        QPixmapCache::insert(key, look);
    }
    painter.drawPixmap(origin, look);
}

void VLIStatusCircleButton::drawCircle(QPainter& painter, const QRectF& circle) const
{
    painter.save();
    if (state_.isDimmed())
        painter.setOpacity(painter.opacity() * DimmedOpacity);

    QColor ring = ringColor();
    if (state_.dateStatus == VLIConditionalDisplayDateStatusOverdue)
        ring = overdueColor();
    else if (state_.dateStatus == VLIConditionalDisplayDateStatusDueSoon)
        ring = dueSoonColor();
    else if (state_.flagged)
        ring = flaggedColor();
    const double lineWidth = std::max(1.0, circle.width() / (state_.isForProject ? 8.0 : 11.0));
    const QRectF ringRect = circle.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    const QPointF center = circle.center();
    const double r = ringRect.width() / 2;

    // The inside: a flag colour when a date colour has the ring, the fill of a completed item.
    if (state_.kind == Kind::Completed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state_.flagged ? flaggedColor() : completedColor());
        painter.drawEllipse(circle);
    } else if (state_.flagged && state_.dateStatus != VLIConditionalDisplayDateStatusNone) {
        QColor fill = flaggedColor();
        fill.setAlphaF(0.35);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(ringRect);
    }

    QPen pen(ring, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    if (state_.kind != Kind::Completed) {
        painter.setPen(pen);
        if (state_.repeating) {
            // A circular arrow: the ring with a gap at the top right and an arrow head.
            painter.drawArc(ringRect, 75 * 16, 300 * 16);
            const double angle = 75.0 * M_PI / 180.0;
            const QPointF tip(center.x() + r * std::cos(angle), center.y() - r * std::sin(angle));
            const double head = std::max(2.0, circle.width() / 5);
            painter.drawLine(tip, tip + QPointF(head, -head * 0.2));
            painter.drawLine(tip, tip + QPointF(head * 0.2, head));
        } else {
            painter.drawEllipse(ringRect);
        }
    }

    switch (state_.kind) {
    case Kind::Completed: {
        // A check in the background colour.
        QPen check(VLUIColor::contentBackgroundPlatformColor(), std::max(1.5, circle.width() / 8), Qt::SolidLine,
                   Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(check);
        QPainterPath mark;
        mark.moveTo(center + QPointF(-r * 0.45, 0));
        mark.lineTo(center + QPointF(-r * 0.1, r * 0.38));
        mark.lineTo(center + QPointF(r * 0.48, -r * 0.38));
        painter.drawPath(mark);
        break;
    }
    case Kind::Dropped:
        painter.setPen(pen);
        painter.drawLine(center + QPointF(-r * 0.6, r * 0.6), center + QPointF(r * 0.6, -r * 0.6));
        break;
    case Kind::OnHold:
        painter.setPen(pen);
        painter.drawLine(center + QPointF(-r * 0.3, -r * 0.4), center + QPointF(-r * 0.3, r * 0.4));
        painter.drawLine(center + QPointF(r * 0.3, -r * 0.4), center + QPointF(r * 0.3, r * 0.4));
        break;
    default: break;
    }
    painter.restore();
}

} // namespace velloc
