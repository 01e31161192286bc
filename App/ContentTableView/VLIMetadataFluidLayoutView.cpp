/*
 * Flows a row's metadata items over as many lines as the width needs and reports the height that
 * takes. relayoutWithItems decides which items belong to the row, attachedKeys_ records which of
 * them take up space, and attachedSubviews joins the two in order. Measuring and placing both use
 * that list and lineLayout, so they agree. Item changes queue a layout, and the delegate hears of
 * a height change only after comparison with the earlier height. heightForObject caches heights
 * per environment and object, with the range of widths they hold for.
 */
#include "App/ContentTableView/VLIMetadataFluidLayoutView.h"

#include "App/ContentTableView/VLIContentTableCellView.h"
#include "App/ContentTableView/VLIMetadataItemHost.h"
#include "App/ContentTableView/VLIMetadataItemIconTextField.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "Platform/NotificationCenter.h"

#include <QEvent>
#include <QHash>
#include <QMetaObject>
#include <QResizeEvent>
#include <algorithm>
#include <utility>
#include <cmath>

namespace velloc {

namespace {

// An item may pass the right edge by this much before it wraps, so rounding in the summed widths
// does not start a new line.
constexpr double WrapTolerance = 0.01;

// The object name serves as the item's key. attachedSubviews looks the same set up by
// OutlineMetadataItemModelKey, so a field view must be named with its model key; otherwise it
// would be attached but never measured or placed.
QString keyOfView(const QWidget* view) { return view ? view->objectName() : QString(); }

VLIMetadataItem* asItem(QWidget* view) { return dynamic_cast<VLIMetadataItem*>(view); }

// ---- the height caches ----

struct HeightCaches {
    // Environment key first, then object identifier. An object has at most one range per
    // environment.
    QHash<quint64, QHash<QString, VLIHeightInWidthRange>> caches;
    // Controllers are known by address only and are never dereferenced here.
    QHash<const void*, quint64> keys;
    quint64 nextKey = 1;
    platform::ObservationToken fontObservation;
};

HeightCaches& heightCaches()
{
    // Allocated once and never deleted, so the caches remain usable while other static objects are
    // being destroyed.
    static HeightCaches* caches = [] {
        auto* c = new HeightCaches;
        // New fonts change every item's width: no cached height holds.
        c->fontObservation = platform::NotificationCenter::defaultCenter().addObserver(
            VLIFontRegistryConfigurationDidChangeNotification, nullptr,
            [](const platform::Notification&) { VLIMetadataFluidLayoutViewHeightCache::dropAllCaches(); });
        return c;
    }();
    return *caches;
}

} // namespace

// ---- the shared measure ----

VLIMetadataFluidLayoutView::Metrics VLIMetadataFluidLayoutView::currentMetrics()
{
    Metrics metrics;
    if (const VLILayoutConstraintConstants* constants = VLILayoutConstraintConstants::constantsForContentBaseFont()) {
        // A height of zero or less is ignored and the default line height of Metrics stays, so a
        // row with items keeps a usable line.
        if (constants->heightForMetadata() > 0)
            metrics.lineHeight = constants->heightForMetadata();
        metrics.horizontalGap = constants->interFieldHorizontalSpacingForMetadata();
        metrics.verticalGap = constants->interFieldVerticalSpacingForMetadata();
    }
    return metrics;
}

// Fills lines from left to right and also derives the range of widths over which the resulting
// height stays the same. With items of 100, 80 and 60, a gap of 10 and a width of 200, the first
// two end at 190 and the third wraps. The height is then two lines, valid from 200 up to 259.89,
// just below the 260 that all three need on one line.
VLIFluidLineLayout VLIMetadataFluidLayoutView::lineLayout(const std::vector<double>& itemWidths, double availableWidth,
                                                          const Metrics& metrics, bool clampToWidth)
{
    VLIFluidLineLayout layout;
    if (itemWidths.empty())
        return layout; // height 0 for every width
    const double width = std::max(0.0, availableWidth);
    double x = 0;
    double y = 0;
    double widest = 0;
    double unclampedTotal = 0;
    int breaks = 0;
    for (double itemWidth : itemWidths) {
        // When clamping, an item wider than the view is cut to the view's width. The unclamped
        // widths are summed separately, because they decide when everything would fit on one line.
        const double w = clampToWidth ? std::clamp(itemWidth, 0.0, width) : std::max(0.0, itemWidth);
        unclampedTotal += std::max(0.0, itemWidth);
        // An item never leaves an empty line: it is clamped to fit it instead,
        // so the measure and the layout agree.
        if (x > 0 && x + w > width + WrapTolerance) {
            y += metrics.lineAdvance();
            x = 0;
            ++breaks;
        }
        layout.placements.push_back({x, y, w});
        x += w + metrics.horizontalGap;
        // x already includes the gap after the item, so the minimum width comes out slightly
        // larger than strictly needed. That costs a new measurement at some widths but never
        // yields a wrong height.
        widest = std::max(widest, x);
    }
    unclampedTotal += metrics.horizontalGap * double(itemWidths.size() - 1);
    VLIHeightInWidthRange& range = layout.range;
    range.height = metrics.lineHeight + y;
    range.minimumWidth = std::min(widest, width);
    // A single line stays a single line at any larger width. With two or more breaks, a wider view
    // might pull an item up at a point not worked out here, so the range ends at the measured
    // width.
    if (breaks == 0)
        range.maximumWidth = std::numeric_limits<double>::infinity();
    else if (breaks == 1)
        // Two lines until everything fits on one.
        range.maximumWidth = std::max(range.minimumWidth, unclampedTotal - WrapTolerance - 0.1);
    else
        range.maximumWidth = width;
    return layout;
}

// ---- the view ----

VLIMetadataFluidLayoutView::VLIMetadataFluidLayoutView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("metadataFluidLayoutView"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells a parent layout to ask heightForWidth, since the height depends on how the items wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

VLIMetadataFluidLayoutView::~VLIMetadataFluidLayoutView()
{
    // The items outlive this view in their cell: they let go of their host.
    for (QObject* child : children())
        if (auto* item = asItem(qobject_cast<QWidget*>(child)))
            item->setMetadataItemHostView(nullptr);
}

void VLIMetadataFluidLayoutView::setMetrics(std::optional<Metrics> metrics)
{
    // Without a value, metrics() goes back to reading the current layout constants at each call.
    metrics_ = metrics;
    setNeedsLayout();
}

VLIMetadataFluidLayoutView::Metrics VLIMetadataFluidLayoutView::metrics() const
{
    return metrics_ ? *metrics_ : currentMetrics();
}

bool VLIMetadataFluidLayoutView::relayoutWithLayoutManager(VLIMetadataItemsLayoutManager* manager)
{
    if (!delegate_ || !manager)
        return false;
    // A singly selected row shows the editing items, other rows the plain ones. The flag is part
    // of the configuration, so a change of selection counts as a change even when both lists are
    // equal.
    const bool singly = delegate_->fluidLayoutIsRowSinglySelected();
    const auto& fluid = manager->fluidLayout();
    return relayoutWithItems(singly ? fluid.editingFieldItems : fluid.fieldItems, singly);
}

bool VLIMetadataFluidLayoutView::relayoutWithItems(const std::vector<OutlineMetadataItem>& items, bool isRowSinglySelected)
{
    if (!delegate_)
        return false;
    Configuration next;
    next.isRowSinglySelected = isRowSinglySelected;
    for (OutlineMetadataItem item : items) {
        // The flag and the note have controls of their own.
        if (item == OutlineMetadataItem::Flagged || item == OutlineMetadataItem::Note)
            continue;
        // A repeated item keeps its first position. A second entry would make attachedSubviews
        // return the same view twice.
        if (std::find(next.orderedVisibleMetadataItems.begin(), next.orderedVisibleMetadataItems.end(), item)
            == next.orderedVisibleMetadataItems.end())
            next.orderedVisibleMetadataItems.push_back(item);
    }
    // The same items under the same selection leave views, focus and layout untouched.
    if (next == configuration_)
        return false;
    const auto& kept = next.orderedVisibleMetadataItems;
    for (OutlineMetadataItem item : configuration_.orderedVisibleMetadataItems) {
        // An item in both stays as it is: hiding it would hand its keyboard
        // focus to another widget (a chip clicked in a row being selected).
        if (std::find(kept.begin(), kept.end(), item) != kept.end())
            continue;
        QWidget* view = delegate_->existingFieldViewForFieldKeyPath(OutlineMetadataItemModelKey(item));
        if (!view)
            continue;
        // A view that another parent has taken since is not ours to hide.
        if (view->parentWidget() == this)
            view->hide();
        attachedKeys_.remove(keyOfView(view));
        if (auto* metadataItem = asItem(view))
            metadataItem->setMetadataItemHostView(nullptr);
    }
    // Stored before the views are attached, because updateVisibilityForKey ignores items that are
    // not in the current configuration.
    configuration_ = next;
    for (OutlineMetadataItem item : configuration_.orderedVisibleMetadataItems)
        if (QWidget* view = delegate_->fieldViewForShownFieldKeyPath(OutlineMetadataItemModelKey(item)))
            attachConfiguredItem(view);
    setNeedsLayout();
    return true;
}

// Attaches without telling the delegate. relayoutWithItems reports through its return value, and
// attachItemsShownSinceRelayout notifies for the views that stayed attached.
void VLIMetadataFluidLayoutView::attachConfiguredItem(QWidget* view)
{
    attach(view);
    // An item hidden regardless of space takes itself out again at once.
    if (auto* metadataItem = asItem(view)) {
        metadataItem->setMetadataItemHostView(this);
        if (metadataItem->isHiddenRegardlessOfSpaceAvailable())
            detach(view);
    }
}

// Picks up items of the current configuration that had no view at the last relayout and have one
// now. Items whose view already exists are skipped; those come and go through updateVisibility.
bool VLIMetadataFluidLayoutView::attachItemsShownSinceRelayout()
{
    if (!delegate_)
        return false;
    bool came = false;
    for (OutlineMetadataItem item : configuration_.orderedVisibleMetadataItems) {
        const QString key = OutlineMetadataItemModelKey(item);
        if (delegate_->existingFieldViewForFieldKeyPath(key))
            continue;
        QWidget* view = delegate_->fieldViewForShownFieldKeyPath(key);
        if (!view)
            continue;
        attachConfiguredItem(view);
        // attachConfiguredItem may have detached the view again, in which case nothing was added
        // and the delegate is not told.
        if (attachedKeys_.contains(keyOfView(view))) {
            came = true;
            delegate_->fluidLayoutViewDidAttachView(this, view);
        }
    }
    if (came)
        setNeedsLayout();
    return came;
}

void VLIMetadataFluidLayoutView::attach(QWidget* view)
{
    // Reparenting hides the view, so show() has to come after it.
    if (view->parentWidget() != this)
        view->setParent(this);
    attachedKeys_.insert(keyOfView(view));
    view->show();
}

void VLIMetadataFluidLayoutView::detach(QWidget* view)
{
    // The view stays a child while hidden, so it can return without being reparented. Removing the
    // key is what takes it out of the measure.
    attachedKeys_.remove(keyOfView(view));
    view->hide();
}

std::vector<QWidget*> VLIMetadataFluidLayoutView::attachedSubviews() const
{
    std::vector<QWidget*> views;
    if (!delegate_)
        return views;
    // Walks the configuration rather than attachedKeys_, because the set has no useful order. An
    // item counts only if it is attached, its view still exists and that view is still a child of
    // this one.
    for (OutlineMetadataItem item : configuration_.orderedVisibleMetadataItems) {
        const QString key = OutlineMetadataItemModelKey(item);
        if (!attachedKeys_.contains(key))
            continue;
        if (QWidget* view = delegate_->existingFieldViewForFieldKeyPath(key); view && view->parentWidget() == this)
            views.push_back(view);
    }
    return views;
}

void VLIMetadataFluidLayoutView::updateVisibilityForKey(const QString& key, bool shouldBeVisible)
{
    if (!delegate_ || !OutlineMetadataItemFromModelKey(key))
        return;
    const std::optional<OutlineMetadataItem> item = OutlineMetadataItemFromModelKey(key);
    const auto& ordered = configuration_.orderedVisibleMetadataItems;
    if (std::find(ordered.begin(), ordered.end(), *item) == ordered.end())
        return; // not an item of this row now
    if (QWidget* view = delegate_->existingFieldViewForFieldKeyPath(key))
        updateVisibility(view, shouldBeVisible);
}

void VLIMetadataFluidLayoutView::updateVisibility(QWidget* view, bool visible)
{
    if (!delegate_)
        return;
    const bool attached = attachedKeys_.contains(keyOfView(view)) && view->parentWidget() == this;
    // Asking for the state that already holds does nothing, so the delegate receives one
    // notification per real change.
    if (visible == attached)
        return;
    if (visible)
        attach(view);
    else
        detach(view);
    // The delegate tells whether the row's measured height still holds.
    setNeedsLayout();
    if (visible)
        delegate_->fluidLayoutViewDidAttachView(this, view);
    else
        delegate_->fluidLayoutViewDidDetachView(this, view);
}

void VLIMetadataFluidLayoutView::metadataItemNeedsLayout(QWidget*)
{
    // The height the items need is compared with the one before when the
    // line is next laid out (or the deferral ends), which measures the
    // items anyway: a row letting go of its values measures nothing.
    if (!heightCheckPending_ && heightCheckDeferrals_ == 0)
        heightBeforeDeferral_ = requiredHeight_;
    // While the check is pending, further changes keep the first recorded height. If the items go
    // from 16 to 36 and back to 16 before the next layout, the delegate hears nothing.
    heightCheckPending_ = true;
    setNeedsLayout();
}

void VLIMetadataFluidLayoutView::beginDeferringHeightChecks()
{
    // Calls may nest. Only the outermost one records a height, and only if no earlier change is
    // still waiting for its comparison.
    if (heightCheckDeferrals_++ > 0 || heightCheckPending_)
        return; // a change not compared yet keeps the height from before it
    heightBeforeDeferral_ = requiredHeight_;
}

void VLIMetadataFluidLayoutView::endDeferringHeightChecks()
{
    // Only the end that matches the outermost begin goes on. A surplus call is ignored, so the
    // counter cannot go below zero.
    if (heightCheckDeferrals_ == 0 || --heightCheckDeferrals_ > 0)
        return;
    // Parts of items the placement did not reach (hidden ones, or a fill
    // without a layout) are laid out now, before anything paints them.
    for (QObject* child : children())
        if (auto* item = qobject_cast<VLIMetadataItemIconTextField*>(child))
            item->layoutSubviewsIfNeeded();
    if (!std::exchange(heightCheckPending_, false))
        return;
    // Items laid out since their last change (the cell lays its row out
    // before the deferral ends) need no measuring again: every change of
    // theirs asks for a layout first.
    const double now = layoutPending_ ? derivedHeightInWidthRange(width()).height : requiredHeight_;
    // The pending flag is already cleared at this point, so a change made by the delegate in
    // response starts a new check of its own.
    if (delegate_ && now != heightBeforeDeferral_)
        delegate_->fluidLayoutViewRequiredHeightDidChange(this);
}

std::vector<double> VLIMetadataFluidLayoutView::itemWidths(const std::vector<QWidget*>& items, bool) const
{
    std::vector<double> widths;
    widths.reserve(items.size());
    for (QWidget* view : items) {
        // The spacer's exact width is used because its size hint is rounded up: 7.5 would become 8
        // and could push the following item onto another line.
        if (auto* spacer = qobject_cast<VLIMetadataSpacerView*>(view))
            widths.push_back(spacer->fixedWidth());
        else
            widths.push_back(view->sizeHint().width());
    }
    return widths;
}

// Measures the attached items without moving them, which makes it usable at widths the view does
// not have.
VLIHeightInWidthRange VLIMetadataFluidLayoutView::derivedHeightInWidthRange(double width) const
{
    return lineLayout(itemWidths(attachedSubviews(), false), width, metrics()).range;
}

// configure loads the object into this row and is called only when no cached height fits. The
// measure reads the views attached now, so without that step it would give the height of whatever
// the row showed before.
double VLIMetadataFluidLayoutView::heightForObject(platform::KeyValueObservable* object, double cellWidth,
                                                   const std::function<bool()>& configure)
{
    if (!delegate_)
        return 0;
    const Metrics m = metrics();
    // The cache key says nothing about selection, so a singly selected row with its different
    // items neither reads nor writes the cache.
    if (delegate_->fluidLayoutIsRowSinglySelected()) {
        if (configure && !configure())
            return m.lineHeight;
        return derivedHeightInWidthRange(cellWidth).height;
    }
    const QString identifier = VLIContentTableCellView::cacheKeyForObject(object);
    const std::optional<quint64> key = delegate_->heightCacheEnvironmentKey();
    if (auto hit = VLIMetadataFluidLayoutViewHeightCache::lookup(identifier, key, cellWidth))
        return hit->height;
    // If the row could not be configured, one line stands in as the height. It is not stored, so
    // the next call tries again.
    if (configure && !configure())
        return m.lineHeight;
    const VLIHeightInWidthRange range = derivedHeightInWidthRange(cellWidth);
    // The configure block may have changed the selection (it loads the row).
    if (!delegate_->fluidLayoutIsRowSinglySelected())
        VLIMetadataFluidLayoutViewHeightCache::store(identifier, key, range);
    return range.height;
}

void VLIMetadataFluidLayoutView::reset()
{
    // With the configuration emptied, the next non-empty relayout counts as a change and attaches
    // its views again, even if the items are the same as before.
    configuration_ = Configuration();
    attachedKeys_.clear();
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (!view)
            continue;
        view->hide();
        if (auto* item = asItem(view))
            item->setMetadataItemHostView(nullptr);
    }
    setNeedsLayout();
}

void VLIMetadataFluidLayoutView::setNeedsLayout()
{
    // The row measures its line through the cell, not through a layout.
    updateGeometryForParentLayout(this);
    // A layout that is already queued covers further requests, though the parent has been told of
    // each one above.
    if (layoutPending_)
        return;
    layoutPending_ = true;
    // With this view as the context object, Qt drops the queued call if the view is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Another path, such as a resize, may have placed the items in the meantime; the flag
            // is then clear and the queued call has nothing to do.
            if (layoutPending_)
                layoutItems();
        },
        Qt::QueuedConnection);
}

void VLIMetadataFluidLayoutView::layoutItems()
{
    const std::vector<QWidget*> items = attachedSubviews();
    placeItems(items, itemWidths(items, true));
}

void VLIMetadataFluidLayoutView::setFrameAndLayoutItems(const QRect& frame, const std::vector<double>& widths)
{
    // The resize this causes lays out nothing: the items are placed below, once.
    settingFrame_ = true;
    if (geometry() != frame || !testAttribute(Qt::WA_Resized))
        setGeometry(frame);
    settingFrame_ = false;
    // A frame without height, as a row without items needs, hides the view.
    setVisible(frame.height() > 0);
    const std::vector<QWidget*> items = attachedSubviews();
    // The caller's widths save a second measurement but belong to the items it measured. If the
    // number of attached items differs now, they are measured afresh, so widths and items pair up
    // one to one.
    placeItems(items, items.size() == widths.size() ? widths : itemWidths(items, true));
}

void VLIMetadataFluidLayoutView::placeItems(const std::vector<QWidget*>& items, const std::vector<double>& widths)
{
    // Cleared first, so that an item asking for a layout while it is being placed can queue the
    // next one.
    layoutPending_ = false;
    const Metrics m = metrics();
    const VLIFluidLineLayout layout = lineLayout(widths, width(), m);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // lineLayout returns one placement per width in the same order, so widths must be as long
        // as items.
        const auto& p = layout.placements[i];
        const QRect frame(int(std::lround(p.x)), int(std::lround(p.y)), int(std::lround(p.width)), int(std::lround(m.lineHeight)));
        if (items[i]->geometry() != frame)
            items[i]->setGeometry(frame); // its resize lays out its parts
        else if (auto* item = qobject_cast<VLIMetadataItemIconTextField*>(items[i]))
            item->layoutSubviewsIfNeeded();
    }
    const double required = layout.range.height;
    const bool changed = required != requiredHeight_;
    // Updated before the delegate is called, so that anything it triggers already works from the
    // new height.
    requiredHeight_ = required;
    // During a deferral the comparison is left to endDeferringHeightChecks.
    if (heightCheckPending_ && heightCheckDeferrals_ == 0) {
        heightCheckPending_ = false;
        if (delegate_ && required != heightBeforeDeferral_)
            delegate_->fluidLayoutViewRequiredHeightDidChange(this);
    }
    // The container sizes this view from heightForWidth, the same measure:
    // one more pass at most, never a loop.
    if (changed && std::abs(double(height()) - required) > 0.5) {
        ++relayoutRequests_;
        updateGeometry();
    }
}

int VLIMetadataFluidLayoutView::heightForWidth(int width) const
{
    // Rounded up, so a fractional line height is not cut off at the bottom.
    return int(std::ceil(derivedHeightInWidthRange(width).height));
}

QSize VLIMetadataFluidLayoutView::sizeHint() const
{
    // Before the view has a width, 300 serves as a provisional one for the measurement.
    const double w = width() > 0 ? width() : 300;
    return QSize(int(w), heightForWidth(int(w)));
}

void VLIMetadataFluidLayoutView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

bool VLIMetadataFluidLayoutView::event(QEvent* event)
{
    // Qt posts this event when a visible child without a managing layout updates its geometry; the
    // items are placed at once instead of waiting for the queued layout.
    if (event->type() == QEvent::LayoutRequest)
        layoutItems();
    return QWidget::event(event);
}

// ---- the height cache ----

quint64 VLIMetadataFluidLayoutViewHeightCache::environmentKeyForController(const void* controller)
{
    // A controller gets its key on the first request and keeps it until its cache is invalidated.
    // The counter only rises, so a key is not handed out twice.
    HeightCaches& c = heightCaches();
    auto it = c.keys.find(controller);
    if (it == c.keys.end())
        it = c.keys.insert(controller, c.nextKey++);
    return it.value();
}

void VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForOutlineController(const void* controller)
{
    HeightCaches& c = heightCaches();
    const auto it = c.keys.find(controller);
    if (it == c.keys.end())
        return;
    // Drops the heights and the key together; a later request from the same controller starts with
    // a new key and no heights.
    c.caches.remove(it.value());
    // A controller made later at the same address gets a key of its own.
    c.keys.erase(it);
}

void VLIMetadataFluidLayoutViewHeightCache::invalidateCacheForDelegate(const VLIMetadataFluidLayoutViewDelegate* delegate)
{
    // Forgets just the delegate's current object in its own environment. Heights of other rows
    // stay.
    if (!delegate)
        return;
    remove(VLIContentTableCellView::cacheKeyForObject(delegate->fluidLayoutRepresentedObject()),
           delegate->heightCacheEnvironmentKey());
}

void VLIMetadataFluidLayoutViewHeightCache::dropAllCaches()
{
    // The controllers' keys are kept, so keys already handed out stay valid and their caches fill
    // again on the next store.
    heightCaches().caches.clear();
}

std::optional<VLIHeightInWidthRange> VLIMetadataFluidLayoutViewHeightCache::lookup(const QString& objectIdentifier,
                                                                                   std::optional<quint64> key, double width)
{
    // An empty identifier or a missing environment key means the height cannot be cached. store
    // and remove apply the same test, so such a row is measured on every call.
    if (objectIdentifier.isEmpty() || !key)
        return std::nullopt;
    QHash<QString, VLIHeightInWidthRange>& cache = heightCaches().caches[*key];
    const auto it = cache.find(objectIdentifier);
    if (it == cache.end())
        return std::nullopt;
    // A hit needs the width to lie in the stored range. An entry valid from 200 to 259.89 answers
    // for 230, while 280 misses, drops the entry and makes the caller measure again.
    if (it->contains(width))
        return *it;
    cache.erase(it); // stale for this width
    return std::nullopt;
}

void VLIMetadataFluidLayoutViewHeightCache::store(const QString& objectIdentifier, std::optional<quint64> key,
                                                  const VLIHeightInWidthRange& range)
{
    if (objectIdentifier.isEmpty() || !key)
        return;
    // Replaces any earlier range of the object and creates the environment's cache if there is
    // none.
    heightCaches().caches[*key].insert(objectIdentifier, range);
}

void VLIMetadataFluidLayoutViewHeightCache::remove(const QString& objectIdentifier, std::optional<quint64> key)
{
    if (objectIdentifier.isEmpty() || !key)
        return;
    HeightCaches& c = heightCaches();
    // Uses find rather than the subscript operator, which would create an empty cache just to
    // remove nothing from it.
    const auto it = c.caches.find(*key);
    if (it != c.caches.end())
        it->remove(objectIdentifier);
}

// Returns -1 when the environment has no cache and 0 when it has an empty one. A lookup that
// misses is enough to create an empty cache.
int VLIMetadataFluidLayoutViewHeightCache::entryCount(quint64 key)
{
    HeightCaches& c = heightCaches();
    const auto it = c.caches.constFind(key);
    return it == c.caches.constEnd() ? -1 : int(it->size());
}

// ---- the spacer ----

VLIMetadataSpacerView::VLIMetadataSpacerView(QWidget* parent)
    : QWidget(parent)
    , isMetadataItemElided_(std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMetadataItemElided")))
{
}

void VLIMetadataSpacerView::setFixedWidth(double width)
{
    // Stores the exact width; the parent is told because the size hint follows from it.
    fixedWidth_ = width;
    updateGeometry();
}

QString VLIMetadataSpacerView::metadataWidthDescription() const
{
    return QString::asprintf("locked at %lf", fixedWidth_);
}

QSize VLIMetadataSpacerView::sizeHint() const
{
    // Rounded up to whole pixels for callers that only know size hints. The height is 0 because
    // the spacer only takes up room along the line.
    return QSize(int(std::ceil(fixedWidth_)), 0);
}

} // namespace velloc
