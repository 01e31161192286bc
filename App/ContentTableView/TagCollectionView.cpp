// The tag collection: its chips kept per Tag, the appearance, layout passes
// over the pure geometry (TagCollectionLayout.cpp), focus, removal with the
// focus moving to a neighbour, the editor's requests and the truncation menu.
#include "App/ContentTableView/TagCollectionView.h"

#include "App/Theme/VLITextWidths.h"

#include "App/ContentTableView/ConditionalImageView.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
#include "App/ContentTableView/VLIMetadataItemIcons.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "App/DocumentWindowController.h"
#include "App/Tr.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/OutlineView.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/RowSupport/VLMDateTexts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace velloc {

QString tagReferencePasteboardType() { return platform::customPasteboardType(QStringLiteral(".tag-reference")); }
QString tagXMLContentsPasteboardType() { return platform::customPasteboardType(QStringLiteral(".tag-xml")); }

namespace {

// Focus through the window when it is one of ours (so the responder chain
// hears of it), else straight to the widget.
void makeFocus(QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return;
    if (platform::Window* window = platform::Window::windowForWidget(widget)) {
        window->makeFirstResponder(widget);
        return;
    }
    widget->setFocus(Qt::OtherFocusReason);
}

QString plusPlaceholder()
{
    static const QString plus = Tr::tr("+", "tag placeholder string for action row when at least one other tag is assigned");
    return plus;
}

platform::TableRowView* enclosingRowView(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* row = qobject_cast<platform::TableRowView*>(w))
            return row;
    return nullptr;
}

void setGeometryIfDifferent(QWidget* widget, const QRectF& frame)
{
    const QRect wanted(QPoint(int(std::floor(frame.x())), int(std::floor(frame.y()))),
                       QSize(int(std::ceil(frame.width())), int(std::ceil(frame.height()))));
    if (widget->geometry() != wanted)
        widget->setGeometry(wanted);
}

} // namespace

TagCollectionView::TagCollectionView(QWidget* parent)
    : QWidget(parent), hasTags_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("hasTags")))
{
    setAcceptDrops(true);
    // The editor and the chips take the focus; the collection passes it on.
    setFocusPolicy(Qt::NoFocus);
}

TagCollectionView::~TagCollectionView()
{
    // Chips are children; the map only refers to them.
    tagViewMap_.clear();
}

// ---- properties ----

void TagCollectionView::setStyle(TagCollectionViewStyle style)
{
    style_ = style;
    setTagCollectionAppearance(TagCollectionAppearance::appearance(style));
    setNeedsLayout();
}

void TagCollectionView::setTagCollectionAppearance(const std::optional<TagCollectionAppearance>& appearance)
{
    appearance_ = appearance;
    applyAppearance();
    invalidateIntrinsicContentSize();
}

std::optional<TagCollectionMetrics> TagCollectionView::metrics() const
{
    if (!appearance_)
        return std::nullopt;
    TagCollectionMetrics m;
    m.padding = appearance_->padding;
    m.horizontalSpaceBetweenTags = appearance_->horizontalSpaceBetweenTags;
    m.verticalSpaceBetweenTags = appearance_->verticalSpaceBetweenTags;
    return m;
}

void TagCollectionView::applyAppearance()
{
    std::optional<TagAppearance> chip;
    if (appearance_)
        chip = appearance_->tagAppearance;
    tagEditorView()->setTagAppearance(chip);
    for (TagView* view : allTagViews_)
        view->setTagAppearance(chip);
    for (TagView* view : spareTagViews_)
        view->setTagAppearance(chip);
    truncationTagView()->setTagAppearance(chip);
    update();
}

void TagCollectionView::setTagLimit(std::optional<int> limit)
{
    if (limit == tagLimit_)
        return;
    tagLimit_ = limit;
    setNeedsLayout();
}

void TagCollectionView::setUsesSingleLineMode(bool singleLine)
{
    if (singleLine == singleLine_)
        return;
    if (!singleLine)
        widthForMultiLineMode_ = width();
    singleLine_ = singleLine;
    invalidateIntrinsicContentSize();
}

void TagCollectionView::setMinimumNumberOfLinesForMultiLineMode(int lines)
{
    minimumLines_ = lines;
    setNeedsLayout();
}

void TagCollectionView::setDelegate(TagCollectionViewDelegate* delegate)
{
    delegate_ = delegate;
    invalidateIntrinsicContentSize();
}

bool TagCollectionView::isInTableRow() const { return enclosingRowView(this) != nullptr; }

bool TagCollectionView::isTableRowSelected() const
{
    platform::TableRowView* row = enclosingRowView(this);
    return row && row->isSelected();
}

void TagCollectionView::tableRowSelectionStatusDidChange() { redisplayVisibleTagViews(); }

bool TagCollectionView::tagViewDoCommandBySelector(TagView* chip, const QString& command)
{
    return chipCommandHandler_ && chipCommandHandler_(chip, command);
}

void TagCollectionView::redisplayVisibleTagViews()
{
    for (TagView* view : visibleTagViews_)
        view->update();
}

// ---- views made on first use ----

TagEditorView* TagCollectionView::tagEditorView()
{
    if (!tagEditorView_) {
        tagEditorView_ = new TagEditorView(this);
        tagEditorView_->setTagEditorDelegate(this);
        tagEditorView_->setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible);
        if (appearance_)
            tagEditorView_->setTagAppearance(appearance_->tagAppearance);
        updateTagEditorPlaceholder();
        tagEditorView_->show();
    }
    return tagEditorView_;
}

ConditionalImageView* TagCollectionView::tagIconView()
{
    if (!tagIconView_) {
        tagIconView_ = new ConditionalImageView(this);
        tagIconView_->setImage(VLIMetadataItemIcons::imageNamed(VLIIconTags));
        tagIconView_->setConditionalDisplayStyle(VLIConditionalDisplayStyleVisible);
        tagIconView_->hide();
    }
    return tagIconView_;
}

TagView* TagCollectionView::truncationTagView()
{
    if (!truncationTagView_) {
        truncationTagView_ = TagView::makeTruncationSlug(this);
        if (appearance_)
            truncationTagView_->setTagAppearance(appearance_->tagAppearance);
        truncationTagView_->hide();
    }
    return truncationTagView_;
}

// ---- reconciling ----

TagView* TagCollectionView::makeTagView(const Tag& tag)
{
    auto* view = new TagView(tag, this);
    view->hide();
    if (appearance_)
        view->setTagAppearance(appearance_->tagAppearance);
    tagViewMap_.insert(tag, view);
    return view;
}

void TagCollectionView::updateTagViews(const std::vector<MeasuredTag>& tags)
{
    allTagViews_.clear();
    visibleTagViews_.clear();
    QSet<Tag> stale(tagViewMap_.keyBegin(), tagViewMap_.keyEnd());
    // Tags without a chip yet, with the place their chip takes (each tag
    // comes once: measuredTags() leaves out repeats).
    QVarLengthArray<std::pair<qsizetype, const MeasuredTag*>, 8> missing;
    for (const MeasuredTag& measured : tags) {
        TagView* view = tagViewMap_.value(measured.tag);
        if (view) {
            view->prepareForReuse(measured.text);
            stale.remove(measured.tag);
            allTagViews_.append(view);
        } else {
            missing.append({allTagViews_.size(), &measured});
            allTagViews_.append(nullptr);
        }
    }
    // Chips of vanished tags are kept as spares for the tags that came: a
    // recycled row shows another action's tags without making and
    // destroying widgets. One a person works with is never handed on.
    for (const Tag& tag : stale) {
        TagView* view = tagViewMap_.take(tag);
        if (view == viewToBecomeFirstResponder_)
            viewToBecomeFirstResponder_ = nullptr;
        if (view->canShowAnotherTag()) {
            spareTagViews_.append(view);
        } else {
            view->hide();
            view->deleteLater();
        }
    }
    if (!missing.isEmpty() && spareTagViews_.size() > 1) {
        // Taken in the order they stand among the children, so the chips
        // usually keep the order they are shown in without restacking.
        const QObjectList& kids = children();
        std::sort(spareTagViews_.begin(), spareTagViews_.end(),
                  [&](TagView* a, TagView* b) { return kids.indexOf(a) < kids.indexOf(b); });
    }
    qsizetype nextSpare = 0;
    for (const auto& [index, measured] : missing) {
        TagView* view = nullptr;
        if (nextSpare < spareTagViews_.size()) {
            view = spareTagViews_[nextSpare++];
            view->showTag(measured->tag, measured->text);
            tagViewMap_.insert(measured->tag, view);
        } else {
            view = makeTagView(measured->tag);
        }
        allTagViews_[index] = view;
    }
    spareTagViews_.remove(0, nextSpare);
    for (qsizetype i = 0; i < spareTagViews_.size(); ++i) {
        spareTagViews_[i]->hide();
        if (i >= MaximumSpareTagViews)
            spareTagViews_[i]->deleteLater();
    }
    if (spareTagViews_.size() > MaximumSpareTagViews)
        spareTagViews_.resize(MaximumSpareTagViews);
    // Set once per pass: display conditions of the row hear only real changes.
    hasTags_->setValue(!allTagViews_.isEmpty());
    updateTagEditorPlaceholder();
}

void TagCollectionView::updateTagEditorPlaceholder()
{
    TagEditorView* editor = tagEditorView();
    const bool row = style_ != TagCollectionViewStyle::Inspector;
    const bool empty = allTagViews_.isEmpty();
    const QString placeholder = row && empty ? VLMFieldLabelProvider::label(OutlineMetadataItem::Tags, 1) : plusPlaceholder();
    // Every pass comes here; the editor's look changes (and its size is
    // asked for again) only when the row went from tags to none or back.
    if (editor->shouldForceHideBorderWhenNotEditing() == (row && empty) && editor->placeholderDuringEditing() == placeholder)
        return;
    editor->setShouldForceHideBorderWhenNotEditing(row && empty);
    editor->updateBorderWidth();
    editor->setPlaceholder(placeholder);
}

// ---- layout ----

TagCollectionLayoutInput TagCollectionView::layoutInput(const std::optional<QRectF>& truncationRect, double availableHeight,
                                                       bool sizingOnly)
{
    TagCollectionLayoutInput input;
    const std::vector<MeasuredTag>& measured = measuredTags();
    // Measuring (a row's height, often on a prototype cell) needs the
    // chips' sizes only: no chip views are made, reused or told anything.
    if (!sizingOnly)
        updateTagViews(measured);
    input.chipSizes.reserve(measured.size());
    for (const MeasuredTag& tag : measured)
        input.chipSizes.push_back(tag.size);
    const bool hasTags = !measured.empty();
    TagEditorView* editor = tagEditorView();
    input.metrics = metrics();
    input.usesSingleLineMode = singleLine_;
    input.widthForMultiLineMode = widthForMultiLineMode_;
    input.boundsHeight = height();
    input.editorSize = QSizeF(editor->sizeHint());
    input.editorShown = editor->conditionalDisplayStyle() != VLIConditionalDisplayStyleHidden;
    input.truncationChipSize = truncationTagView()->intrinsicContentSize();
    input.minimumShortenedChipWidth = input.truncationChipSize.width();
    input.truncationRect = truncationRect;
    input.tagLimit = tagLimit_;
    ConditionalImageView* icon = tagIconView();
    if (!hasTags && style_ != TagCollectionViewStyle::Inspector && !icon->image().isNull()) {
        // The icon sits on the editor's baseline as a symbol in the text does:
        // its middle at half the capitals' height, not its bottom on the line
        // (which left its top half above a metadata row's short field).
        const QSizeF size = QSizeF(icon->sizeHint());
        const double capHeight = QFontMetricsF(editor->font()).capHeight();
        const double bottom = std::min(size.height(), std::round(size.height() / 2 + capHeight / 2));
        input.icon = TagCollectionLayoutInput::Icon{size, QRectF(0, 0, size.width(), bottom)};
    }
    input.editorFirstBaselineOffsetFromTop = editor->firstBaselineOffsetFromTop();
    input.availableHeight = availableHeight;
    input.sizingOnly = sizingOnly;
    return input;
}

QSizeF TagCollectionView::chipSizeForText(const QString& text) const
{
    // As a chip measures itself (TagView::intrinsicContentSize): chips have
    // the collection's appearance, or its font without one.
    if (appearance_)
        return appearance_->tagAppearance.chipSizeForText(text);
    const QFontMetricsF metrics(font());
    return QSizeF(std::ceil(VLITextWidth(font(), text)), std::ceil(metrics.height()));
}

const std::vector<TagCollectionView::MeasuredTag>& TagCollectionView::measuredTags() const
{
    if (!measuredTags_) {
        std::vector<MeasuredTag> measured;
        const QList<Tag> tags = delegate_ ? delegate_->displayedTags() : QList<Tag>();
        measured.reserve(std::size_t(tags.size()));
        for (const Tag& tag : tags) {
            // The same tag twice in one list: one chip.
            if (std::any_of(measured.begin(), measured.end(), [&](const MeasuredTag& m) { return m.tag == tag; }))
                continue;
            const QString text = tag.modelObject ? tag.modelObject->uniqueHierarchicalSuffix() : QString();
            measured.push_back(MeasuredTag{tag, text, chipSizeForText(text)});
        }
        measuredTags_ = std::move(measured);
    }
    return *measuredTags_;
}

TagCollectionLayout TagCollectionView::computeLayout(const std::optional<QRectF>& truncationRect, double availableHeight,
                                                     bool sizingOnly)
{
    return computeTagCollectionLayout(layoutInput(truncationRect, availableHeight, sizingOnly));
}

void TagCollectionView::applyTagFrames(const TagCollectionLayout& layout)
{
    visibleTagViews_ = allTagViews_.first(std::min(allTagViews_.size(), qsizetype(layout.tagFrames.size())));
    // The placed chips stand last among the children, in the order shown:
    // above the editor and read in that order by screen readers. Restacking
    // costs a walk of the siblings per chip, so only an order that is off
    // is mended. Children that cover no chip do not count: hidden ones
    // (spares), the slug (it follows the chips) and objects that are no
    // widgets.
    const auto coversNoChip = [this](QObject* child) {
        auto* widget = qobject_cast<QWidget*>(child);
        return !widget || widget->isHidden() || widget == truncationTagView_;
    };
    const QObjectList& kids = children();
    bool stacked = true;
    qsizetype expected = kids.size() - 1;
    for (qsizetype i = visibleTagViews_.size() - 1; i >= 0 && stacked; --i) {
        while (expected >= 0 && kids[expected] != visibleTagViews_[i] && coversNoChip(kids[expected]))
            --expected;
        stacked = expected >= 0 && kids[expected] == visibleTagViews_[i];
        --expected;
    }
    for (qsizetype i = 0; i < allTagViews_.size(); ++i) {
        TagView* view = allTagViews_[i];
        if (i < visibleTagViews_.size()) {
            view->setShouldTruncateText(i == 0 && layout.firstTagShortened);
            setGeometryIfDifferent(view, layout.tagFrames[std::size_t(i)]);
            if (!stacked)
                view->raise();
            view->show();
        } else {
            view->hide();
        }
    }
}

void TagCollectionView::layoutTags()
{
    TagEditorView* editor = tagEditorView();
    if (!editor->canComplete()) {
        // Nothing to complete from (no database yet): no chips, not even a
        // previous action's.
        updateTagViews(std::vector<MeasuredTag>());
        for (TagView* view : tagViewMap_)
            view->hide();
        truncationTagView()->hide();
        tagIconView()->hide();
        return;
    }
    const std::optional<QRectF> truncation =
        truncationEnabled_ ? std::optional<QRectF>(QRectF(rect())) : std::nullopt;
    const TagCollectionLayout layout = computeLayout(truncation, height(), false);

    ConditionalImageView* icon = tagIconView();
    if (layout.iconFrame) {
        icon->setVisible(!isHidden());
        setGeometryIfDifferent(icon, *layout.iconFrame);
    } else {
        icon->hide();
    }
    applyTagFrames(layout);
    TagView* slug = truncationTagView();
    if (layout.truncationFrame) {
        setGeometryIfDifferent(slug, *layout.truncationFrame);
        slug->show();
    } else {
        slug->hide();
    }
    setGeometryIfDifferent(editor, layout.editorFrame);
    if (QWidget* target = viewToBecomeFirstResponder_) {
        viewToBecomeFirstResponder_ = nullptr;
        makeFocus(target);
    }
}

TagCollectionView::LayoutBasis TagCollectionView::layoutBasis()
{
    TagEditorView* editor = tagEditorView();
    LayoutBasis basis;
    basis.bounds = size();
    basis.editorSize = editor->sizeHint();
    basis.editorShown = editor->conditionalDisplayStyle() != VLIConditionalDisplayStyleHidden;
    basis.icon = tagIconView()->image().cacheKey();
    basis.truncation = truncationEnabled_;
    basis.canComplete = editor->canComplete();
    return basis;
}

void TagCollectionView::layoutNow()
{
    needsLayout_ = false;
    if (inLayout_)
        return;
    inLayout_ = true;
    layoutTags();
    laidOutBasis_ = layoutBasis();
    inLayout_ = false;
}

void TagCollectionView::setNeedsLayout()
{
    needsLayout_ = true;
    didRequestLayout();
    if (layoutScheduled_)
        return;
    layoutScheduled_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void TagCollectionView::invalidateIntrinsicContentSize()
{
    measuredTags_.reset();
    updateGeometry();
    setNeedsLayout();
}

bool TagCollectionView::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Ours, or a child's size changed (the editor grows while typing).
        const bool requested = needsLayout_;
        layoutScheduled_ = false;
        if (!requested) {
            const QSize hint = sizeHint();
            if (hint != lastSizeHint_) {
                lastSizeHint_ = hint;
                updateGeometry();
                didRequestLayout();
            } else if (laidOutBasis_ && *laidOutBasis_ == layoutBasis()) {
                // Mostly our own request, already served by the pass a
                // resize made (a recycled row is resized as it is filled),
                // or chips shown by that pass: nothing moved since.
                return true;
            }
        }
        layoutNow();
        return true;
    }
    return QWidget::event(event);
}

void TagCollectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    widthForMultiLineMode_ = width();
    layoutNow();
}

void TagCollectionView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Chips without an appearance measure in the collection's font.
    if (event->type() == QEvent::FontChange)
        invalidateIntrinsicContentSize();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Colours are read when the appearance is built: build it again.
        if (appearance_)
            setTagCollectionAppearance(TagCollectionAppearance::appearance(style_));
    }
}

QSize TagCollectionView::sizeHint() const
{
    auto* self = const_cast<TagCollectionView*>(this);
    const TagCollectionLayout layout = self->computeLayout(std::nullopt, 0, true);
    if (singleLine_) {
        const double height = VLILayoutConstraintConstants::constantsForContentBaseFont()->heightForMetadata();
        return QSize(int(std::ceil(layout.editorFrame.right())), int(std::ceil(height)));
    }
    const double bottomPadding = appearance_ ? appearance_->padding.bottom() : 0.0;
    double height = bottomPadding + layout.editorFrame.bottom();
    if (minimumLines_ >= 1) {
        // At least that many lines of the editor's height, with the spacing between them.
        const double topPadding = appearance_ ? appearance_->padding.top() : 0.0;
        const double spacing = appearance_ ? appearance_->verticalSpaceBetweenTags : 0.0;
        const double line = layout.editorFrame.height();
        height = std::max(height, topPadding + minimumLines_ * line + (minimumLines_ - 1) * spacing + bottomPadding);
    }
    return QSize(int(std::ceil(widthForMultiLineMode_)), int(std::ceil(height)));
}

QSize TagCollectionView::minimumSizeHint() const
{
    if (truncationEnabled_)
        return QSize(0, sizeHint().height());
    return sizeHint();
}

int TagCollectionView::heightForWidth(int width) const
{
    if (singleLine_)
        return sizeHint().height();
    auto* self = const_cast<TagCollectionView*>(this);
    const double saved = widthForMultiLineMode_;
    self->widthForMultiLineMode_ = width;
    const int height = sizeHint().height();
    self->widthForMultiLineMode_ = saved;
    return height;
}

void TagCollectionView::paintEvent(QPaintEvent*)
{
    if (!appearance_)
        return;
    const TagColors& colors = appearance_->tagColors;
    if (!colors.background && appearance_->borderWidth <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = appearance_->borderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), appearance_->cornerRadius,
                        appearance_->cornerRadius);
    if (colors.background)
        painter.fillPath(path, *colors.background);
    if (appearance_->borderWidth > 0)
        painter.strokePath(path, QPen(colors.border, appearance_->borderWidth));
}

// ---- focus and mouse ----

void TagCollectionView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    tagEditorView()->startTextEditingIfNeeded();
}

void TagCollectionView::mousePressEvent(QMouseEvent* event)
{
    // Only the background comes here: chips, the editor and the icon take their own clicks.
    if (startsEditingOnMouseDown_ && childAt(event->position().toPoint()) == nullptr) {
        tagEditorView()->startTextEditingIfNeeded();
        event->accept();
        return;
    }
    event->ignore();
}

void TagCollectionView::startTagEditing(bool atStart)
{
    TagEditorView* editor = tagEditorView();
    editor->startTextEditingIfNeeded();
    if (atStart)
        editor->setCursorPosition(0);
}

bool TagCollectionView::focusPreviousKeyViewOfTagField()
{
    // The focus chain is circular: walk back from the field until a widget outside it takes focus.
    for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
        if (isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        w->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool TagCollectionView::tagEditorViewFocusPreviousKeyView(TagEditorView*) { return focusPreviousKeyViewOfTagField(); }

// ---- removing and selecting ----

void TagCollectionView::removeTag(const Tag& tag, bool selectingPrevious)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < allTagViews_.size(); ++i)
        if (allTagViews_[i]->tagValue() == tag) {
            index = i;
            break;
        }
    QWidget* target = nullptr;
    if (index >= 0) {
        if (selectingPrevious) {
            if (index >= 1)
                target = allTagViews_[index - 1];
            else if (allTagViews_.size() > 1)
                target = allTagViews_[1];
        } else {
            target = index + 1 < allTagViews_.size() ? static_cast<QWidget*>(allTagViews_[index + 1]) : tagEditorView();
        }
        viewToBecomeFirstResponder_ = target;
    }
    if (delegate_)
        delegate_->removeTag(tag);
    if (index >= 0 && (allTagViews_.size() == 1 || target == tagEditorView_)) {
        viewToBecomeFirstResponder_ = nullptr;
        tagEditorView()->startTextEditingIfNeeded();
    }
    dropMeasuredChips();
    setNeedsLayout();
}

void TagCollectionView::selectTagView(const Tag& tag)
{
    if (TagView* view = tagViewMap_.value(tag))
        makeFocus(view);
}

void TagCollectionView::tagViewDidSelect(TagView* chip)
{
    if (selectionDelegate_)
        selectionDelegate_->tagCollectionViewDidSelectTagView(this, chip);
}

void TagCollectionView::tagViewDidDeselect(TagView* chip)
{
    if (selectionDelegate_)
        selectionDelegate_->tagCollectionViewDidDeselectTagView(this, chip);
}

std::optional<QString> TagCollectionView::removeMenuItemTitleForTagNamed(const QString& hierarchicalName)
{
    if (delegate_)
        return delegate_->removeMenuItemTitleForTagNamed(hierarchicalName);
    return std::nullopt;
}

void TagCollectionView::gotoTag(const Tag& tag)
{
    if (!delegate_ || !tag.modelObject)
        return;
    emit gotoTagRequested(tag.modelObject);
    // The window the chip is in shows the tag; a chip outside a database
    // window asks the front one.
    auto* own = qobject_cast<platform::Window*>(window());
    DocumentWindowController* controller = own ? dynamic_cast<DocumentWindowController*>(own->delegate()) : nullptr;
    if (!controller)
        controller = DocumentWindowController::frontWindowController();
    if (controller)
        controller->revealTagInTags(tag.modelObject);
}

QMenu* TagCollectionView::truncationMenuForTagView(TagView*, QWidget* menuParent)
{
    auto* menu = new platform::Menu(QString(), menuParent);
    const QList<TagView*> chips = allTagViews_;
    QPointer<TagCollectionView> self(this);
    for (TagView* chip : chips) {
        const std::optional<Tag> tag = chip->tagValue();
        if (!tag || !tag->modelObject)
            continue;
        const QString name = tag->modelObject->uniqueHierarchicalSuffix();
        //: Format string for a menu item that will navigate the user to a view that will display items that contain this Tag. Token will be replaced with a tag name.
        auto* item = new platform::MenuItem(Tr::tr("Show “%1” in Tags").arg(name), QString(), QString(), menu);
        const Tag value = *tag;
        connect(item, &QAction::triggered, this, [self, value] {
            if (self)
                self->gotoTag(value);
        });
        menu->addAction(item);
    }
    menu->addSeparator();
    for (TagView* chip : chips) {
        const std::optional<Tag> tag = chip->tagValue();
        if (!tag || !tag->modelObject)
            continue;
        const QString name = tag->modelObject->uniqueHierarchicalSuffix();
        //: Format string for a menu item that will remove this Tag from a generic object. Token will be replaced with a tag name.
        const QString title = removeMenuItemTitleForTagNamed(name).value_or(Tr::tr("Remove “%1”").arg(name));
        auto* item = new platform::MenuItem(title, QString(), QString(), menu);
        const Tag value = *tag;
        connect(item, &QAction::triggered, this, [self, value] {
            if (self)
                self->removeTag(value, true);
        });
        menu->addAction(item);
    }
    return menu;
}

// ---- the editor's requests ----

void TagCollectionView::tagEditorViewDidChooseTagNamed(TagEditorView*, const QString& name)
{
    if (name.isEmpty() || !delegate_)
        return;
    delegate_->addTagNamed(name);
    invalidateIntrinsicContentSize();
}

void TagCollectionView::tagEditorViewDidChangeConditionalDisplayStyleFrom(TagEditorView* editor, unsigned previousStyle)
{
    const bool wasHidden = previousStyle == VLIConditionalDisplayStyleHidden;
    const bool isHidden = conditionalDisplayStyle(editor) == VLIConditionalDisplayStyleHidden;
    if (wasHidden != isHidden)
        invalidateIntrinsicContentSize();
}

void TagCollectionView::tagEditorViewSelectLastTag(TagEditorView* editor)
{
    if (!visibleTagViews_.isEmpty())
        makeFocus(visibleTagViews_.last());
    else
        makeFocus(editor);
}

bool TagCollectionView::tagEditorViewRepresentsObjects(TagEditorView*) { return delegate_ != nullptr; }

void TagCollectionView::tagEditorViewRemoveLastTag(TagEditorView*)
{
    if (!delegate_)
        return;
    const QList<Tag> tags = delegate_->displayedTags();
    if (tags.isEmpty())
        return;
    delegate_->removeTag(Tag{tags.last().modelObject, false});
    invalidateIntrinsicContentSize();
}

// ---- dragging ----

bool TagCollectionView::canAcceptTagDrag(const QMimeData* data, QObject* source) const
{
    auto* chip = qobject_cast<TagView*>(source);
    if (!chip || !allTagViews_.contains(chip) || !data)
        return false;
    return data->hasFormat(platform::mimeTypeForPasteboardType(tagReferencePasteboardType()))
           || data->hasFormat(platform::mimeTypeForPasteboardType(tagXMLContentsPasteboardType()));
}

std::optional<TagDraggingDetails> TagCollectionView::draggingDetails(QPoint point, QObject* source) const
{
    auto* dragged = qobject_cast<TagView*>(source);
    if (!dragged || !dragged->tagValue() || !appearance_)
        return std::nullopt;
    const QPointF p(point);
    const QMarginsF& padding = appearance_->padding;
    for (qsizetype i = 0; i < visibleTagViews_.size(); ++i) {
        TagView* view = visibleTagViews_[i];
        const QRectF frame(view->geometry());
        const QRectF hit(frame.x() - padding.left(), frame.y() - padding.top(), frame.width() + padding.left(),
                         frame.height() + padding.top());
        if (!hit.contains(p))
            continue;
        if (view == dragged || !view->tagValue())
            return std::nullopt;
        const bool before = p.x() <= hit.center().x();
        TagView* examined = before ? visibleTagViews_[std::max<qsizetype>(0, i - 1)]
                                   : visibleTagViews_[std::min(visibleTagViews_.size() - 1, i + 1)];
        if (!examined->tagValue() || examined->tagValue()->modelObject == dragged->tagValue()->modelObject)
            return std::nullopt;
        TagDraggingDetails details;
        details.insertionLocation.side = before ? TagInsertionLocation::Side::Before : TagInsertionLocation::Side::After;
        details.insertionLocation.tag = *view->tagValue();
        details.tagFrame = frame;
        return details;
    }
    return std::nullopt;
}

} // namespace velloc
