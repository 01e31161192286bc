/*
 * Places a row's metadata columns from the right edge leftwards, squeezing or eliding those that
 * do not fit, and draws the ellipsis that replaces the elided ones. A layout pass matches the
 * child widgets to the delegate's column views, reads the widths, then gives a slot to the columns
 * that fit and records them in placed_. A new delegate, a new indicator or a changed set of
 * columns queues a pass, while a resize runs one at once. Between passes, observers of the
 * columns' display styles show or hide only the columns that hold a slot.
 */
#include "App/ContentTableView/VLIMetadataColumnsView.h"

#include "App/ContentTableView/VLIAccessoryButton.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "App/Theme/VLIAppearance.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "VellocUI/VLUIColor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace velloc {

namespace {

// Takes the appearance's spacing when it is finite and not negative, otherwise the layout
// constant, so the frame arithmetic below never sees a NaN or a negative gap.
double intercolumnSpacing()
{
    if (VLIAppearance* appearance = VLIAppearance::appearance()) {
        const double spacing = appearance->IntercolumnSpacing();
        if (spacing >= 0 && std::isfinite(spacing))
            return spacing;
    }
    return VLILayoutConstraintConstants::intercolumnSpacing();
}

const VLILayoutConstraintConstants* constants() { return VLILayoutConstraintConstants::layoutConstraintsForPreferredContentBaseFontSize(); }

// Reads a width list leniently: a missing, non-numeric or non-finite entry counts as 0. For a
// minimum width, 0 means that only the ellipsis width limits the squeezing.
double numberAt(const QVariantList& list, int index)
{
    if (index < 0 || index >= list.size())
        return 0;
    bool ok = false;
    const double value = list.at(index).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// The tags column reaches down to the strip's bottom. Known by class name:
// the tag collection is a sibling unit that may itself use this view.
bool isTagCollectionView(const QWidget* view) { return view->inherits("velloc::VLIMetadataTagCollectionView"); }

// The delegate must not be null. layoutColumns gets here only with a non-empty width list, which
// it can only have from a delegate. A column without an elided variable is passed over.
void setElided(VLIMetadataColumnsViewDelegate* delegate, QWidget* view, bool elided)
{
    if (auto variable = delegate->elidedVariableForColumnView(view))
        variable->setValue(elided);
}

} // namespace

std::shared_ptr<ReactiveBooleanVariable> VLIMetadataColumnsViewDelegate::elidedVariableForColumnView(QWidget* view)
{
    return VLIMetadataColumnsView::elidedVariableForView(view);
}

// ---- the indicator ----

VLIElidedColumnsIndicatorView::VLIElidedColumnsIndicatorView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("elidedColumnsIndicator"));
    // Clicks on the ellipsis go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    VLIFontRegistry::addFontRegistryClient(this);
}

VLIElidedColumnsIndicatorView::~VLIElidedColumnsIndicatorView() { VLIFontRegistry::removeFontRegistryClient(this); }

QString VLIElidedColumnsIndicatorView::string() { return QString(QChar(0x22EF)); }

void VLIElidedColumnsIndicatorView::setSquished(bool squished)
{
    if (squished_ == squished)
        return;
    // The two fonts measure differently, so the cached size is dropped together with the change.
    squished_ = squished;
    invalidateSize();
}

QFont VLIElidedColumnsIndicatorView::font() const
{
    if (squished_) {
        // QWidget::font() is named in full because this class's own font() hides it; an
        // unqualified call would recurse.
        QFont bold = QWidget::font();
        bold.setPointSizeF(12.0);
        bold.setBold(true);
        return bold;
    }
    if (VLIFontRegistry* registry = VLIFontRegistry::sharedFontRegistry())
        return registry->metadataFont();
    return QWidget::font();
}

QColor VLIElidedColumnsIndicatorView::color() const
{
    const QColor color = VLUIColor::placeholderTextPlatformColor();
    return color.isValid() ? color : palette().color(QPalette::PlaceholderText);
}

QSizeF VLIElidedColumnsIndicatorView::intrinsicSize() const
{
    // A default QSizeF counts as empty, so it marks "not measured yet". invalidateSize() puts it
    // back to that state.
    if (size_.isEmpty()) {
        const QFontMetricsF metrics(font());
        size_ = QSizeF(metrics.horizontalAdvance(string()) + intercolumnSpacing(), metrics.height());
    }
    return size_;
}

QSize VLIElidedColumnsIndicatorView::sizeHint() const
{
    const QSizeF size = intrinsicSize();
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void VLIElidedColumnsIndicatorView::fontRegistryDidChange(VLIFontRegistry*) { invalidateSize(); }

void VLIElidedColumnsIndicatorView::invalidateSize()
{
    size_ = QSizeF();
    updateGeometry();
    update();
}

void VLIElidedColumnsIndicatorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color());
    const QFontMetricsF metrics(font());
    const double y = std::floor((height() - intrinsicSize().height()) * 0.5);
    // drawText takes the baseline, so the ascent is added to the top of the centred line. The
    // space between columns lies left of the ellipsis, which matches the width intrinsicSize()
    // reserves.
    painter.drawText(QPointF(std::floor(intercolumnSpacing()), y + metrics.ascent()), string());
}

// ---- the columns view ----

VLIMetadataColumnsView::VLIMetadataColumnsView(QWidget* parent)
    : QWidget(parent)
    , indicator_(new VLIElidedColumnsIndicatorView(this))
{
    setObjectName(QStringLiteral("metadataColumnsView"));
    // The indicator stays hidden and without size until a layout pass elides a column.
    indicator_->setGeometry(0, 0, 0, 0);
    indicator_->hide();
}

VLIMetadataColumnsView::~VLIMetadataColumnsView() = default;

void VLIMetadataColumnsView::setDelegate(VLIMetadataColumnsViewDelegate* delegate)
{
    if (delegate_ == delegate)
        return;
    // The delegate is not owned. The columns of the former one stay until the queued pass runs
    // updateSubviews.
    delegate_ = delegate;
    setNeedsLayout();
}

void VLIMetadataColumnsView::setElidedColumnsIndicatorView(VLIElidedColumnsIndicatorView* indicator)
{
    // Null is refused, so indicator_ can be used without a check elsewhere. Passing the current
    // indicator must change nothing, since it would otherwise be deleted and then used.
    if (!indicator || indicator == indicator_)
        return;
    delete indicator_;
    indicator_ = indicator;
    indicator_->setParent(this);
    indicator_->hide();
    setNeedsLayout();
}

std::shared_ptr<ReactiveBooleanVariable> VLIMetadataColumnsView::elidedVariableForView(QWidget* view)
{
    if (!view)
        return nullptr;
    if (auto* button = dynamic_cast<VLIAccessoryButton*>(view))
        return button->isMetadataItemElided();
    if (auto* item = dynamic_cast<VLIMetadataItemIconTextField*>(view))
        return item->isMetadataItemElided();
    return nullptr;
}

QList<QWidget*> VLIMetadataColumnsView::orderedSubviews() const
{
    // Columns deleted by their maker leave null pointers in columns_, which are left out here.
    QList<QWidget*> views{indicator_};
    for (const QPointer<QWidget>& column : columns_)
        if (column)
            views.append(column.data());
    return views;
}

bool VLIMetadataColumnsView::updateSubviews()
{
    const QList<QWidget*> wanted = delegate_ ? delegate_->columnViews() : QList<QWidget*>();
    // The same views in the same order count as unchanged only while they are still children of
    // this view; one that was moved to another parent is taken back below.
    bool same = wanted.size() == columns_.size();
    for (int i = 0; same && i < wanted.size(); ++i)
        same = columns_.at(i).data() == wanted.at(i) && wanted.at(i)->parentWidget() == this;
    if (same)
        return false;
    // Views that leave are hidden; their maker keeps (and deletes) them.
    for (const QPointer<QWidget>& old : columns_)
        if (old && !wanted.contains(old.data()))
            old->hide();
    columns_.clear();
    for (QWidget* view : wanted) {
        if (!view)
            continue;
        // Reparenting hides a widget, so a view that is already a child is left alone and does not
        // flicker.
        if (view->parentWidget() != this)
            view->setParent(this);
        // Raising the views one after another makes the stacking order follow the delegate's
        // order.
        view->raise();
        columns_.append(view);
    }
    indicator_->raise();
    // A column follows its display style between layouts.
    styleObservations_.clear();
    for (const QPointer<QWidget>& column : columns_) {
        VLIConditionalVisibility* visibility = conditionalVisibility(column);
        if (!visibility)
            continue;
        // The observer may run after the column was deleted, so it holds a guarded pointer rather
        // than the plain one.
        QPointer<QWidget> guarded = column;
        styleObservations_.push_back(visibility->addObserver(QStringLiteral("conditionalDisplayStyle"), 0,
                                                             [this, guarded](const auto&...) {
                                                                 if (guarded)
                                                                     applyDisplayStyleVisibility(guarded);
                                                             }));
    }
    // When this runs inside layoutColumns it queues one more pass. That pass finds the same views
    // and queues nothing further.
    setNeedsLayout();
    return true;
}

void VLIMetadataColumnsView::applyDisplayStyleVisibility(QWidget* column)
{
    // Without this check a style change would show a column that the last pass elided, at an
    // outdated frame.
    if (!placed_.contains(column))
        return;
    column->setVisible(conditionalDisplayStyle(column) != VLIConditionalDisplayStyleHidden);
}

void VLIMetadataColumnsView::adjustSquishForElidedColumnsIndicatorViewGivenColumnWidths(const QVariantList& widths)
{
    // The comparison must use the metadata font, so the squish is taken back first; measuring the
    // bold font could make the result alternate from pass to pass. If the ellipsis needs 18 and
    // the first column (entry 1) is 16 wide, the ellipsis is squished.
    indicator_->setSquished(false);
    if (widths.size() >= 2 && indicator_->intrinsicSize().width() > numberAt(widths, 1))
        indicator_->setSquished(true);
}

void VLIMetadataColumnsView::hideAllColumns()
{
    // Emptying placed_ keeps a later style change from showing a column again before the next
    // layout.
    placed_.clear();
    indicator_->hide();
    for (const QPointer<QWidget>& column : columns_)
        if (column)
            column->hide();
}

void VLIMetadataColumnsView::layoutColumns()
{
    // Cleared before anything else, so that a request made during this pass can queue another one.
    layoutPending_ = false;
    ++layoutCount_;
    // The columns first: a delegate makes its column views on demand and
    // gives widths for the columns it has.
    updateSubviews();
    const QVariantList widths = delegate_ ? delegate_->columnWidths() : QVariantList();
    if (widths.isEmpty()) {
        // No layout manager (or a row between two objects): nothing of an
        // earlier layout may stay on screen.
        hideAllColumns();
        return;
    }
    const QVariantList minimums = delegate_->minimumColumnWidths();

    adjustSquishForElidedColumnsIndicatorViewGivenColumnWidths(widths);
    const QSizeF indicatorSize = indicator_->intrinsicSize();
    const double I = indicatorSize.width();
    const double W = width();
    const double H = height();
    // Not even the ellipsis fits. From here on W is at least I, which keeps the indicator's x from
    // going negative below.
    if (W < I) {
        hideAllColumns();
        return;
    }
    if (columns_.isEmpty()) {
        indicator_->hide();
        return;
    }

    const VLILayoutConstraintConstants* c = constants();
    const double S = intercolumnSpacing();
    const double textOffset = c ? c->verticalOffsetForTextFieldsInMetadataColumnsView() : 0;
    const double tagsOffset = c ? c->verticalOffsetForTagCollectionViewInMetadataColumnsView() : 0;
    const double buttonOffset = c ? c->verticalOffsetForButtonFieldsInMetadataColumnsView() : 0;
    const double buttonHeight = c ? c->heightForMetadata() : 16;

    // The buttons sit on the line of the text columns (their images are
    // smaller than a text field's line).
    double textLine = 0;
    for (QWidget* column : columns_)
        if (auto* item = dynamic_cast<VLIMetadataItemIconTextField*>(column)) {
            textLine = item->sizeHint().height();
            break;
        }
    // With a text line of 20, a button height of 16 and a text offset of 3, the buttons start at 3
    // + 2 = 5. If the text line is not taller than a button, or there is no such text field, the
    // buttons' own offset applies.
    const double buttonTop = textLine > buttonHeight ? textOffset + std::floor((textLine - buttonHeight) / 2) : buttonOffset;

    placed_.clear();
    double right = W;
    bool elided = false;
    for (int i = int(columns_.size()); i >= 1; --i) {
        QWidget* column = columns_.at(i - 1);
        if (!column)
            continue;
        // Elision carries on to the left: after one column is elided, the rest are too. Having
        // fewer widths than columns leaves the rightmost column without an entry, so the whole
        // strip is elided.
        if (elided || i >= widths.size()) {
            column->hide();
            setElided(delegate_, column, true);
            elided = true;
            continue;
        }
        const double w = std::floor(numberAt(widths, i));
        double left = right - w;
        // Columns after the first must leave room for the ellipsis, because something to their
        // left may still be elided. The first has nothing to its left and may reach 0.
        const double minLeft = i == 1 ? 0 : I;
        double slotWidth = w;
        if (left < minLeft) {
            // With W = 150, I = 20, widths 60 and 80 for columns 3 and 2, column 3 takes 90 to
            // 150. Column 2 would start at 10, so it is squeezed to 70 and starts at 20, provided
            // its minimum is 70 or less. Column 1 then has 20 left and is elided if its minimum is
            // larger.
            const double squeezed = std::floor(right - minLeft);
            if (squeezed < numberAt(minimums, i) || squeezed < I) {
                column->hide();
                setElided(delegate_, column, true);
                elided = true;
                continue;
            }
            left = minLeft;
            slotWidth = squeezed;
        }
        column->show();
        double height = buttonHeight;
        double top = buttonTop;
        if (auto* item = dynamic_cast<VLIMetadataItemIconTextField*>(column)) {
            height = item->sizeHint().height();
            top = textOffset;
            item->valueField()->setHighlightUsingTextSize(delegate_->highlightUsingTextSizeForColumnAtIndex(i));
        } else if (auto* field = dynamic_cast<VLITextField*>(column)) {
            height = field->sizeHint().height();
            top = textOffset;
            field->setHighlightUsingTextSize(delegate_->highlightUsingTextSizeForColumnAtIndex(i));
        } else if (isTagCollectionView(column)) {
            height = std::max(0.0, H - tagsOffset);
            top = tagsOffset;
        }
        // The spacing is taken from the left of the slot: a slot from 160 to 260 with a spacing of
        // 8 gives a frame at 168, 92 wide. Neighbouring contents stay apart while the right edges
        // line up.
        QRect frame(int(left + S), int(top), int(std::max(0.0, slotWidth - S)), int(std::ceil(height)));
        // A button's image padding lies outside its aligned frame.
        if (auto* button = dynamic_cast<VLIAccessoryButton*>(column)) {
            const QMargins insets = button->alignmentRectInsets();
            if (!insets.isNull())
                frame = frame.marginsAdded(insets);
        }
        column->setGeometry(frame);
        // The flag is set before the visibility is applied because the display style may depend on
        // it. The column must also be in placed_ by then, or applyDisplayStyleVisibility would
        // return without doing anything.
        setElided(delegate_, column, false);
        placed_.insert(column);
        applyDisplayStyleVisibility(column);
        right = left;
    }
    if (elided) {
        // right is now the left edge of the last placed column, or the strip's width if none was
        // placed, so the ellipsis ends exactly there.
        indicator_->setGeometry(int(right - I), int(textOffset), int(std::ceil(I)), int(std::ceil(indicatorSize.height())));
        indicator_->show();
        indicator_->raise();
    } else {
        indicator_->hide();
    }
}

void VLIMetadataColumnsView::setNeedsLayout()
{
    // Several requests before the event arrives result in one pass.
    if (layoutPending_)
        return;
    layoutPending_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void VLIMetadataColumnsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutColumns();
}

bool VLIMetadataColumnsView::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A visible child's updateGeometry also posts a LayoutRequest here, and squishing the
        // indicator during a pass causes one. Only a request of our own leads to a layout, so a
        // pass cannot keep triggering itself.
        if (layoutPending_)
            layoutColumns();
        return true;
    }
    return QWidget::event(event);
}

} // namespace velloc
