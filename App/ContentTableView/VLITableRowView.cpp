#include "App/ContentTableView/VLITableRowView.h"

#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "PlatformUI/Window.h"
#include "TesselBase/TBAssertions.h"
#include "VellocUI/VLUIColor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace velloc {

void VLIAppendRectWithRoundedCornerMask(QPainterPath& path, const QRectF& rect, double radius, unsigned cornerMask)
{
    const double r = std::max(0.0, std::min({radius, rect.width() / 2.0, rect.height() / 2.0}));
    if (r <= 0 || (cornerMask & VLIRoundedCornersAll) == 0) {
        path.addRect(rect);
        return;
    }
    const double d = 2 * r;
    const double left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    if (cornerMask & VLIRoundedCornerTopLeft) {
        path.moveTo(left, top + r);
        path.arcTo(QRectF(left, top, d, d), 180, -90);
    } else {
        path.moveTo(left, top);
    }
    if (cornerMask & VLIRoundedCornerTopRight) {
        path.lineTo(right - r, top);
        path.arcTo(QRectF(right - d, top, d, d), 90, -90);
    } else {
        path.lineTo(right, top);
    }
    if (cornerMask & VLIRoundedCornerBottomRight) {
        path.lineTo(right, bottom - r);
        path.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    } else {
        path.lineTo(right, bottom);
    }
    if (cornerMask & VLIRoundedCornerBottomLeft) {
        path.lineTo(left + r, bottom);
        path.arcTo(QRectF(left, bottom - d, d, d), 270, -90);
    } else {
        path.lineTo(left, bottom);
    }
    path.closeSubpath();
}

// ---- the row view ----

VLITableRowView::VLITableRowView(QWidget* parent) : platform::TableRowView(parent)
{
    VLIThemedAppearance::addThemedAppearanceClient(this);
    // The selection colour follows where the focus is.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto touches
            = [this](QWidget* w) { return w && (w == this || isAncestorOf(w) || w->isAncestorOf(this)); };
        if (isSelected() && (touches(old) || touches(now)))
            update();
    });
}

VLITableRowView::~VLITableRowView()
{
    VLIThemedAppearance::removeThemedAppearanceClient(this);
}

QColor VLITableRowView::primarySelectionColor() const
{
    return palette().color(QPalette::Active, QPalette::Highlight);
}

QColor VLITableRowView::secondarySelectionColor() const
{
    // The theme's colours in the drawing appearance, not the widget's
    // palette, which may not have followed an appearance change yet.
    const QPalette theme = VLUIColor::palette();
    QColor base = VLIThemedAppearance::appearance()->colorForKeyPath(selectionBackgroundThemeKey());
    if (!base.isValid())
        base = theme.color(QPalette::Active, QPalette::Base);
    const QColor text = theme.color(QPalette::Active, QPalette::Text);
    constexpr double towardsText = 0.12;
    const double grey = (text.redF() + text.greenF() + text.blueF()) / 3;
    return QColor::fromRgbF(base.redF() + (grey - base.redF()) * towardsText, base.greenF() + (grey - base.greenF()) * towardsText,
                            base.blueF() + (grey - base.blueF()) * towardsText);
}

double VLITableRowView::selectionCornerRadius() const
{
    return VLIAppearance::appearance()->SidebarSelectionCornerRadius();
}

QImage VLITableRowView::disclosureImageForModelObject(platform::KeyValueObservable*, int, bool)
{
    TB_SUBCLASS_MUST_IMPLEMENT();
}

QImage VLITableRowView::imageByTintingImage(const QImage& image, const std::function<QColor()>& color,
                                            const QString& colorName, bool shouldRecacheOnThemeChanges)
{
    return VLITintedImageCache::shared().tintedImage(image, color, colorName, shouldRecacheOnThemeChanges);
}

QImage VLITableRowView::imageByTintingImage(const QImage& image, const QColor& customTintColor)
{
    const QString name = QStringLiteral("CustomTintColor:") + customTintColor.name(QColor::HexArgb);
    return imageByTintingImage(image, [customTintColor] { return customTintColor; }, name, false);
}

void VLITableRowView::setAppearanceVariant(const QString& variant)
{
    const bool changed = variant.constData() != appearanceVariant_.constData() || variant != appearanceVariant_;
    appearanceVariant_ = variant;
    if (changed)
        update();
}

VLIOutlineViewHost* VLITableRowView::enclosingOutlineHost() const
{
    if (VLIOutlineViewHost* host = VLIOutlineViewHost::hostForOutlineView(outlineView()))
        return host;
    return VLIOutlineViewHost::enclosingHost(this);
}

VLIOutlineView* VLITableRowView::enclosingOutlineView() const
{
    VLIOutlineViewHost* host = enclosingOutlineHost();
    return host ? host->hostOutlineView() : nullptr;
}

VLIOutlineViewDisclosureButton* VLITableRowView::outlineDisclosureButton() const
{
    // A stand-alone button takes the place of the outline's own.
    if (VLIOutlineViewDisclosureButton* fake = fakeDisclosureButton_; fake && fake->parentWidget() == this)
        return fake;
    for (QObject* child : children()) {
        auto* button = qobject_cast<VLIOutlineViewDisclosureButton*>(child);
        if (button && button->identifier() == platform::OutlineViewDisclosureButtonKey)
            return button;
    }
    return nullptr;
}

bool VLITableRowView::shouldDrawSelectionUsingPrimarySelectionColor() const
{
    // The window's, not the application's: while the menu bar holds the
    // keyboard the row still has it.
    QWidget* focus = platform::Window::firstResponderWidgetOf(this);
    if (!focus)
        return false;
    const bool related = focus == this || isAncestorOf(focus) || focus->isAncestorOf(this);
    return related && window() && window()->isActiveWindow();
}

QColor VLITableRowView::selectionColor() const
{
    return shouldDrawSelectionUsingPrimarySelectionColor() ? primarySelectionColor() : secondarySelectionColor();
}

bool VLITableRowView::isEditingInRow() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !(focus == this || isAncestorOf(focus)))
        return false;
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
}

unsigned VLITableRowView::selectionCornerMask() const
{
    unsigned mask = 0;
    if (!isPreviousRowSelected())
        mask |= VLIRoundedCornersTop;
    if (!isNextRowSelected())
        mask |= VLIRoundedCornersBottom;
    return mask;
}

QColor VLITableRowView::editingFillBackgroundColor() const
{
    const QColor base = VLUIColor::contentBackgroundPlatformColor().isValid()
                            ? VLUIColor::contentBackgroundPlatformColor()
                            : palette().color(QPalette::Base);
    const QColor selection = selectionColor();
    // The selection composited over the base colour.
    const double a = selection.alphaF();
    const QColor composite = QColor::fromRgbF(selection.redF() * a + base.redF() * (1 - a),
                                              selection.greenF() * a + base.greenF() * (1 - a),
                                              selection.blueF() * a + base.blueF() * (1 - a));
    constexpr double fraction = 0.1;
    return QColor::fromRgbF(base.redF() + (composite.redF() - base.redF()) * fraction,
                            base.greenF() + (composite.greenF() - base.greenF()) * fraction,
                            base.blueF() + (composite.blueF() - base.blueF()) * fraction);
}

void VLITableRowView::tableCellViewDidUpdateEditingStatus()
{
    update();
}

void VLITableRowView::drawSelection(QPainter& painter, const QRect& rect)
{
    if (isEditingInRow())
        drawEditingSelection(painter, rect);
    else
        drawRegularSelection(painter, rect);
}

void VLITableRowView::drawRegularSelection(QPainter& painter, const QRect&)
{
    if (!enclosingOutlineHost()) {
        TB_NOTREACHED(QStringLiteral("a row view draws its selection outside an outline view"));
        return;
    }
    QRectF rect = emphasisRect();
    rect.translate(-extraLeftSelectionPadding(), 0);
    QPainterPath path;
    VLIAppendRectWithRoundedCornerMask(path, rect, selectionCornerRadius(), selectionCornerMask());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, selectionColor());
    painter.restore();
}

void VLITableRowView::drawEditingSelection(QPainter& painter, const QRect&)
{
    if (!enclosingOutlineHost()) {
        TB_NOTREACHED(QStringLiteral("a row view draws its editing selection outside an outline view"));
        return;
    }
    const QRectF rect = QRectF(emphasisRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    VLIAppendRectWithRoundedCornerMask(path, rect, selectionCornerRadius(), VLIRoundedCornersAll);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = editingFillBackgroundColor();
    if (fill.isValid())
        painter.fillPath(path, fill);
    painter.setPen(QPen(selectionColor(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void VLITableRowView::installSnapshotView()
{
    removeSnapshotView();
    if (!window() || visibleRegion().boundingRect().isEmpty())
        return;
    installingSnapshot_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{installingSnapshot_};
    VLITableRowSnapshotView* snapshot = VLITableRowSnapshotView::snapshotViewForRowView(this);
    if (!snapshot)
        return;
    snapshot->setParent(this);
    snapshot->setGeometry(visibleRegion().boundingRect());
    snapshot->raise();
    snapshot->show();
    snapshotView_ = snapshot;
}

void VLITableRowView::removeSnapshotView()
{
    if (QWidget* snapshot = snapshotView_) {
        snapshotView_ = nullptr;
        snapshot->hide();
        snapshot->setParent(nullptr);
        delete snapshot;
    }
}

void VLITableRowView::setSelected(bool selected)
{
    platform::TableRowView::setSelected(selected);
}

void VLITableRowView::setPreviousRowSelected(bool selected)
{
    if (selected != isPreviousRowSelected())
        update();
    platform::TableRowView::setPreviousRowSelected(selected);
}

void VLITableRowView::setNextRowSelected(bool selected)
{
    if (selected != isNextRowSelected())
        update();
    platform::TableRowView::setNextRowSelected(selected);
}

void VLITableRowView::prepareForReuse()
{
    platform::TableRowView::prepareForReuse();
    removeSnapshotView();
}

void VLITableRowView::themedAppearanceDidChange(VLIThemedAppearance*)
{
    if (VLIOutlineViewHost* host = enclosingOutlineHost())
        host->updateDisclosureImageForRowView(this, -1);
    update();
}

void VLITableRowView::placeDisclosureButton()
{
    platform::OutlineView* outline = outlineView();
    if (!outline || !cellView() || !VLIOutlineViewHost::hostForOutlineView(outline))
        return;
    const int row = outline->rowForView(this);
    if (row < 0)
        return;
    if (VLIOutlineViewDisclosureButton* button = outlineDisclosureButton())
        button->setGeometry(outline->frameOfOutlineCellAtRow(row));
}

void VLITableRowView::resizeEvent(QResizeEvent* event)
{
    platform::TableRowView::resizeEvent(event);
    placeDisclosureButton();
}

void VLITableRowView::changeEvent(QEvent* event)
{
    platform::TableRowView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        update();
}

bool VLITableRowView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange && !parentWidget())
        removeSnapshotView(); // the row left its window
    return platform::TableRowView::event(event);
}

QString VLITableRowView::debugDescription() const
{
    QString cell = QStringLiteral("(null)");
    if (QWidget* view = cellView())
        cell = QStringLiteral("<%1:0x%2 %3>")
                   .arg(QString::fromLatin1(view->metaObject()->className()), QString::number(quintptr(view), 16),
                        cellView()->identifier());
    return QStringLiteral("<%1:%2 -- %3>")
        .arg(QString::fromLatin1(metaObject()->className()),
             QStringLiteral("0x%1").arg(quintptr(this), 0, 16), cell);
}

// ---- snapshot ----

VLITableRowSnapshotView::VLITableRowSnapshotView(QWidget* parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

VLITableRowSnapshotView* VLITableRowSnapshotView::snapshotViewForRowView(VLITableRowView* rowView)
{
    if (!rowView)
        return nullptr;
    const QRect visible = rowView->visibleRegion().boundingRect();
    if (visible.isEmpty())
        return nullptr;
    auto* snapshot = new VLITableRowSnapshotView;
    snapshot->setPixmap(rowView->grab(visible));
    snapshot->setGeometry(visible);
    if (rowView->backgroundColor().isValid()) {
        snapshot->setAutoFillBackground(true);
        QPalette palette = snapshot->palette();
        palette.setColor(QPalette::Window, rowView->backgroundColor());
        snapshot->setPalette(palette);
    }
    return snapshot;
}

} // namespace velloc
