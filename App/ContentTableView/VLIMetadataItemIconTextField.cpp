/*
 * Shows one metadata item of a row as an icon followed by a text field, with an optional rounded
 * highlight behind both. Display style, date status and editing state meet in
 * updateConditionalProperties, which derives the highlight colour from them. A highlight adds
 * padding, so its coming or going, like a new value or font, goes through
 * invalidateIntrinsicContentSize to the host view, or to Qt's own layout when there is no host.
 * layoutSubviews places the two parts from their size hints, and a filter on the field's paint
 * events cuts a value that is wider than its frame.
 */
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"

#include "App/Completion/VLICompletionTextField.h"
#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLIMetadataItemHost.h"
#include "App/ContentTableView/VLIMetadataItemIconImageView.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLITextFieldConditionalProperties.h"
#include "App/Theme/VLIAppearance.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/RowSupport/VLMDateTexts.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace velloc {

namespace {

// Only the address counts: it tells notifications of the date status from those that
// VLIConditionalVisibility receives through the same callback.
const char dateStatusContextAnchor = 0;
const ReactiveSinkContext DateStatusContext = &dateStatusContextAnchor;

// Rounds away from zero, so a fraction always takes a whole further pixel: 40.2 gives 41, and an
// offset of -1.5 gives -2.
int away(double value) { return int(value < 0 ? std::floor(value) : std::ceil(value)); }

} // namespace

VLIMetadataItemIconTextField* VLIMetadataItemIconTextField::make(OutlineMetadataItem item, QWidget* parent)
{
    return new VLIMetadataItemIconTextField(item, parent);
}

VLIMetadataItemIconTextField* VLIMetadataItemIconTextField::makeEstimatedDurationMetadataIconTextField(QWidget* parent)
{
    return make(OutlineMetadataItem::EstimatedDuration, parent);
}

VLIMetadataItemIconTextField* VLIMetadataItemIconTextField::makeDueMetadataIconTextField(QWidget* parent)
{
    return make(OutlineMetadataItem::Due, parent);
}

VLIMetadataItemIconTextField* VLIMetadataItemIconTextField::makePlannedMetadataIconTextField(QWidget* parent)
{
    return make(OutlineMetadataItem::Planned, parent);
}

VLIMetadataItemIconTextField* VLIMetadataItemIconTextField::makeDeferMetadataIconTextField(QWidget* parent)
{
    return make(OutlineMetadataItem::Defer, parent);
}

VLIMetadataItemIconTextField* VLIMetadataItemIconTextField::makeCompletionDateMetadataIconTextField(QWidget* parent)
{
    return make(OutlineMetadataItem::Completed, parent);
}

VLIMetadataItemIconTextField* VLIMetadataItemIconTextField::makeAlarmsMetadataIconTextField(QWidget* parent)
{
    return make(OutlineMetadataItem::Notifications, parent);
}

VLIMetadataItemIconTextField* VLIMetadataItemIconTextField::makeRepeatMetadataIconTextField(QWidget* parent)
{
    return make(OutlineMetadataItem::Repeat, parent);
}

VLIMetadataItemIconTextField* VLIMetadataItemIconTextField::makeProjectMetadataIconTextField(QWidget* parent)
{
    VLIMetadataItemIconTextField* item = make(OutlineMetadataItem::Project, parent);
    // Not null here, because the constructor builds a completion field for Project; for the other
    // items completionField answers null.
    VLICompletionTextField* field = item->completionField();
    field->setObjectName(QStringLiteral("project"));
    field->setEntityNames({VLMProjectInfoEntityName});
    field->setOffersNoneValue(true, VLIMetadataItemsLayoutManager::projectPlaceholderString());
    field->setPlaceholder(VLIMetadataItemsLayoutManager::projectPlaceholderString());
    field->setShowsDropDownIndicatorWhenEditing(true);
    // The projects offered are those of the row's database.
    field->setDataStoreProvider([field]() -> VLMXMLDataStore* {
        // The cell is searched for at each request, so the answer follows the item when it gets
        // another parent. Outside a cell, or when the cell's object is no TDOObject, the provider
        // answers null.
        for (QWidget* up = field->parentWidget(); up; up = up->parentWidget()) {
            if (auto* cell = qobject_cast<TableCellView*>(up)) {
                auto* object = dynamic_cast<TDOObject*>(cell->representedObject());
                return object ? VLMXMLDataStore::dataStoreForManagedObject(object) : nullptr;
            }
        }
        return nullptr;
    });
    return item;
}

VLICompletionTextField* VLIMetadataItemIconTextField::completionField() const
{
    return qobject_cast<VLICompletionTextField*>(valueField_);
}

VLIMetadataItemIconTextField::VLIMetadataItemIconTextField(OutlineMetadataItem item, QWidget* parent)
    : QWidget(parent)
    , VLIConditionalVisibility(this)
    , item_(item)
{
    setObjectName(OutlineMetadataItemModelKey(item));

    // The project is chosen among the database's projects, so its field completes.
    if (item == OutlineMetadataItem::Project)
        valueField_ = new VLICompletionTextField(this);
    else
        valueField_ = new VLITextField(this);
    valueField_->setUpdatesIntrinsicWidthDuringEditing(true);
    if (VLIAppearance* appearance = VLIAppearance::appearance())
        valueField_->setMinimumIntrinsicWidthDuringEditing(appearance->VLIContentDetailFieldEditingWidth());
    valueField_->setHidesPlaceholderDuringEditing(true);
    VLITextField::applyStandardMetadataFormattingToTextField(valueField_);
    valueField_->setConditionalDisplayStatusColorProvider(
        VLITextFieldConditionalPropertiesColorProvider::embeddedTextFieldColorProvider());
    valueField_->setPlaceholder(VLMFieldLabelProvider::label(item, VLMFieldLabelProvider::Placeholder));
    valueField_->setAccessibleName(VLMFieldLabelProvider::label(item, VLMFieldLabelProvider::Label));
    // Set after the texts above: a size callback ends in layoutSubviews, which reads imageView_,
    // and that is created only further down.
    valueField_->setLayoutDelegate(this);
    // eventFilter sees the field's paint events first and can draw a shortened value in its place.
    valueField_->installEventFilter(this);

    imageView_ = VLIMetadataItemIconImageView::iconWithImage(VLIMetadataItemsLayoutManager::platformIconForItem(item), this);
    imageView_->setToolTip(VLMFieldLabelProvider::label(item, VLMFieldLabelProvider::Label));

    // The pointer counts as over the item while it is over either part.
    isMouseOverAnyView_ = ReactiveBooleanDisjunction::disjunctionWithSources({imageView_->isMouseOverView(), valueField_->isMouseOverView()});
    valueField_->isFieldEditing()->addBooleanValueSink(this);
    // The highlight's colours are the appearance's: drawn anew when it changes.
    appearanceObservation_ = ConditionalDisplayColors::addAppearanceChangeObserver({}, [this] { updateConditionalProperties(); });

    // Both this and the focus proxy ask viewAcceptingFirstResponder, which may answer either part,
    // so they wait until both exist.
    imageView_->refreshFocusPolicy();
    setFocusProxy(viewAcceptingFirstResponder());
    updateConditionalProperties();
    layoutSubviews();
}

VLIMetadataItemIconTextField::~VLIMetadataItemIconTextField()
{
    // A source that lives on must not keep a sink that is gone. The context has to be the one the
    // sink was added with.
    if (dateStatusSource_)
        dateStatusSource_->removeObjectValueSink(this, DateStatusContext);
}

void VLIMetadataItemIconTextField::setValueFieldEditable(bool editable)
{
    // The read-only state is set first because the icon's policy and the focus proxy are both
    // computed from it. With `editable` false the field gets NoFocus, viewAcceptingFirstResponder
    // answers the icon, and the icon becomes focusable and the proxy; with true the roles swap
    // back.
    valueField_->setReadOnly(!editable);
    valueField_->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    imageView_->refreshFocusPolicy();
    setFocusProxy(viewAcceptingFirstResponder());
}

QWidget* VLIMetadataItemIconTextField::viewAcceptingFirstResponder() const
{
    if (valueField_->isReadOnly() || !valueField_->isEnabled())
        return imageView_;
    return valueField_;
}

// ---- conditional display ----

void VLIMetadataItemIconTextField::setConditionalDisplayStyle(unsigned style, bool animated)
{
    if (qint64(style) == conditionalDisplayStyle())
        return;
    // The field shows its style through its parts: the value's colours and the icon's opacity and tint.
    storeConditionalDisplayStyle(style);
    valueField_->setConditionalDisplayStyle(style);
    imageView_->setConditionalDisplayStyle(style, animated);
    // Reads the style back through conditionalDisplayStyle, so it has to follow
    // storeConditionalDisplayStyle.
    updateConditionalProperties();
}

unsigned VLIMetadataItemIconTextField::dateStatusOfValue(const QVariant& value)
{
    // Only the listed integer types carry a status. An Int of 3 gives 3, while an Int of -1, a
    // string "3" and an invalid variant (no value) each give 0.
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong status = value.toLongLong();
        return status >= 0 ? unsigned(status) : 0u;
    }
    default: return 0;
    }
}

void VLIMetadataItemIconTextField::setConditionalDisplayDateStatusSource(ReactiveObjectValueSourcePtr source)
{
    // The old source is left before the pointer to it is overwritten, since afterwards there would
    // be nothing to remove the sink from.
    if (dateStatusSource_)
        dateStatusSource_->removeObjectValueSink(this, DateStatusContext);
    dateStatusSource_ = std::move(source);
    // The present value is adopted at once instead of waiting for the next change, and before the
    // sink is added, so a report of that same value finds the status equal and does nothing. A
    // null source is allowed and resets the status to 0.
    const unsigned status = dateStatusSource_ ? dateStatusOfValue(dateStatusSource_->value()) : 0u;
    if (status != dateStatus_) {
        dateStatus_ = status;
        updateConditionalProperties();
    }
    if (dateStatusSource_)
        dateStatusSource_->addObjectValueSink(this, DateStatusContext);
}

void VLIMetadataItemIconTextField::objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value,
                                                              ReactiveSinkContext context)
{
    // This override stands in front of the one in VLIConditionalVisibility; without the
    // forwarding, that class would no longer hear from its own sources.
    if (context != DateStatusContext) {
        VLIConditionalVisibility::objectValueSourceChangedTo(source, value, context);
        return;
    }
    const unsigned status = dateStatusOfValue(value);
    // Different values can mean the same status, for example -1 and 0; such a change needs no new
    // colours.
    if (status == dateStatus_)
        return;
    dateStatus_ = status;
    updateConditionalProperties();
}

void VLIMetadataItemIconTextField::booleanValueSourceChangedTo(ReactiveBooleanValueSource*, bool value)
{
    // The value field started or ended editing.
    editing_ = value;
    // setHighlightColor lays out only when a highlight comes or goes, but editing can change the
    // field's width without one. The size, the layout and the repaint are therefore handled here
    // in any case. editing_ is set before all of them because the colours depend on it.
    invalidateIntrinsicContentSize();
    updateConditionalProperties();
    layoutSubviews();
    update();
}

void VLIMetadataItemIconTextField::updateConditionalProperties()
{
    ++propertiesUpdates_;
    const qint64 style = conditionalDisplayStyle();
    // Without a known style the item is coloured as a plainly visible one; the marker itself must
    // not be passed on as a style.
    const unsigned knownStyle = style == VLINotFoundDisplayStyle ? VLIConditionalDisplayStyleVisible : unsigned(style);
    const VLITextFieldConditionalProperties::Pointer properties =
        VLITextFieldConditionalProperties::propertiesWithDisplayStyle(knownStyle, dateStatus_);
    // An invalid colour stands for no highlight. While editing the highlight is withheld, and the
    // call made when editing ends brings it back.
    setHighlightColor(editing_ ? QColor() : properties->highlightColor());
    valueField_->setConditionalDisplayDateStatus(dateStatus_);
}

void VLIMetadataItemIconTextField::setHighlightColor(const QColor& color)
{
    // Validity is compared, not the colour: going from one valid colour to another keeps the
    // padding and needs only the repaint. The new colour is stored before the size is invalidated,
    // because sizeHint and layoutSubviews read it.
    const bool hadHighlight = highlightColor_.isValid();
    highlightColor_ = color;
    if (hadHighlight != color.isValid()) {
        // The padding comes and goes with the highlight.
        invalidateIntrinsicContentSize();
        layoutSubviews();
    }
    update();
}

const std::shared_ptr<ReactiveBooleanVariable>& VLIMetadataItemIconTextField::isMetadataItemElided()
{
    // Made on the first request; later calls return the same variable, so observers share it.
    if (!isMetadataItemElided_)
        isMetadataItemElided_ = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMetadataItemElided"));
    return isMetadataItemElided_;
}

// ---- metadata line ----

void VLIMetadataItemIconTextField::tellHostAboutVisibility()
{
    // Both setters below end here, so their order does not matter: a flag set while there is no
    // host is only kept, and is reported once setMetadataItemHostView supplies one.
    VLIMetadataItemHost* host = metadataItemHost(hostView_);
    if (!host)
        return;
    // Only a field standing for an item of the line has a say in it.
    if (!OutlineMetadataItemFromModelKey(identifier()))
        return;
    host->updateVisibilityForKey(identifier(), !hiddenRegardless_);
}

void VLIMetadataItemIconTextField::setMetadataItemHostView(QWidget* hostView)
{
    hostView_ = hostView;
    tellHostAboutVisibility();
}

void VLIMetadataItemIconTextField::setHiddenRegardlessOfSpaceAvailable(bool hidden)
{
    hiddenRegardless_ = hidden;
    tellHostAboutVisibility();
}

// ---- size and layout ----

QSize VLIMetadataItemIconTextField::sizeHint() const
{
    const QSize icon = imageView_->sizeHint();
    const QSize text = valueField_->sizeHint();
    // An icon 12 wide and a text 40 wide ask for 52 without a highlight; with one,
    // HighlightPadding is added on each side. The height gets no padding.
    const double extra = highlightColor_.isValid() ? 2 * HighlightPadding : 0;
    return QSize(away(icon.width() + text.width() + extra), away(std::max(text.height(), icon.height())));
}

QSize VLIMetadataItemIconTextField::minimumSizeHint() const
{
    // The text may be cut down to nothing; the icon stays.
    const QSize icon = imageView_->sizeHint();
    const double extra = highlightColor_.isValid() ? 2 * HighlightPadding : 0;
    // Only the width gives way; a narrowed item keeps its full height.
    return QSize(away(icon.width() + extra), sizeHint().height());
}

void VLIMetadataItemIconTextField::invalidateIntrinsicContentSize()
{
    // A host is told directly, through its interface. Only an item without one relies on
    // updateGeometry to reach an ordinary Qt layout.
    if (VLIMetadataItemHost* host = metadataItemHost(hostView_)) {
        // The host lays its items out.
        updateGeometryForParentLayout(this);
        host->metadataItemNeedsLayout(this);
    } else {
        updateGeometry();
    }
}

void VLIMetadataItemIconTextField::textFieldDidInvalidateIntrinsicContentSize(VLITextField*)
{
    invalidateIntrinsicContentSize();
    update();
    // A row filling its fields places its items once when it is done, and
    // a new size lays out the parts again then: laid out now, the new
    // value's parts would be laid out twice.
    if (VLIMetadataItemHost* host = metadataItemHost(hostView_);
        host && parentWidget() == hostView_ && host->placesItemsBeforeDisplay()) {
        // Postponed only for a child of the host, since the host's placement is what will catch up
        // on it; an item elsewhere lays out at once.
        subviewsNeedLayout_ = true;
        return;
    }
    layoutSubviews();
}

void VLIMetadataItemIconTextField::layoutSubviewsIfNeeded()
{
    // Covers a placement that leaves the item's size as it was: Qt then sends no resize event, and
    // the parts would keep the old value's frames. After a real resize the flag is already cleared
    // and this does nothing.
    if (subviewsNeedLayout_)
        layoutSubviews();
}

void VLIMetadataItemIconTextField::layoutSubviews()
{
    subviewsNeedLayout_ = false;
    const double p = highlightColor_.isValid() ? HighlightPadding : 0;
    const QSize icon = imageView_->sizeHint();
    const QSize text = valueField_->sizeHint();
    const double h = height();
    // Frames set again unchanged would still mark the row's opaque areas for recounting.
    if (const QRect frame(int(p), away(h / 2 - icon.height() / 2.0), icon.width(), icon.height()); imageView_->geometry() != frame || !imageView_->testAttribute(Qt::WA_Resized))
        imageView_->setGeometry(frame);
    // The field starts where the icon ends and gets what is left, up to its own hint. Without a
    // highlight, an icon 12 wide and a text 40 wide in an item 52 wide give the field 40; an item
    // 30 wide gives it 18, and one 10 wide gives 0, as the negative rest is raised to zero.
    const double x = icon.width() + p;
    // Never past the right edge (nor past the highlight's padding there).
    const double right = width() - p;
    const int fieldWidth = std::max(0, away(std::min(right - x, double(text.width()))));
    // An equal frame is not enough: until a size is set explicitly WA_Resized is off, and Qt fits
    // such a child to its size hint when it is first shown, which would undo a width cut down
    // here.
    if (const QRect frame(int(x), away(h / 2 - text.height() / 2.0), fieldWidth, text.height()); valueField_->geometry() != frame || !valueField_->testAttribute(Qt::WA_Resized))
        valueField_->setGeometry(frame);
}

void VLIMetadataItemIconTextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void VLIMetadataItemIconTextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Fonts and styles feed the size hints, so the item has to be measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        invalidateIntrinsicContentSize();
}

QString VLIMetadataItemIconTextField::displayedText() const
{
    // Gives back the value itself whenever the field can paint it unaided; eventFilter compares
    // the result with the value to learn whether anything was cut.
    const QString text = valueField_->text();
    // As wide as the field wants to be: the whole text fits.
    if (editing_ || text.isEmpty() || valueField_->width() >= valueField_->sizeHint().width())
        return text;
    QStyleOptionFrame option;
    option.initFrom(valueField_);
    const QRect contents = valueField_->style()->subElementRect(QStyle::SE_LineEditContents, &option, valueField_)
                               .marginsRemoved(valueField_->textMargins());
    // The 2 leaves a pixel on each side, matching the 1 by which eventFilter indents the text:
    // contents 50 wide leave 48 for it. Contents narrower than 2 give 0, not a negative width.
    return valueField_->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, contents.width() - 2));
}

bool VLIMetadataItemIconTextField::eventFilter(QObject* watched, QEvent* event)
{
    // While editing, the line edit has to paint itself, with its cursor and selection.
    if (watched == valueField_ && event->type() == QEvent::Paint && !editing_) {
        const QString shown = displayedText();
        if (shown != valueField_->text()) {
            // Too narrow for the whole value: cut at the tail rather than
            // scroll, which is what a line edit would do.
            QPainter painter(valueField_);
            QStyleOptionFrame option;
            option.initFrom(valueField_);
            // The same rectangle as in displayedText; if the two differed, the shortened text
            // would no longer match the space it is drawn in.
            const QRect contents = valueField_->style()->subElementRect(QStyle::SE_LineEditContents, &option, valueField_)
                                       .marginsRemoved(valueField_->textMargins());
            painter.setFont(valueField_->font());
            painter.setPen(valueField_->textColor());
            painter.drawText(contents.adjusted(1, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, shown);
            // Ends the event here, so the line edit does not paint its scrolled text over the
            // shortened one.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VLIMetadataItemIconTextField::paintEvent(QPaintEvent*)
{
    if (!highlightColor_.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight ends just past the text, not at the item's edge, when the item is wider than
    // its content. QRect::right() is one less than the true edge, hence the 1: a field at 15 with
    // width 40 has right() 54 and ends at 55, and the padding follows. The item's width caps the
    // result.
    const double right = std::min(double(width()), valueField_->geometry().right() + 1 + HighlightPadding);
    QPainterPath highlight;
    highlight.addRoundedRect(QRectF(0, 0, right, height()), HighlightCornerRadius, HighlightCornerRadius);
    painter.fillPath(highlight, highlightColor_);
}

} // namespace velloc
