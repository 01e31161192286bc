/*
 * Decides which metadata items an outline row shows and edits, how wide their columns are, and
 * which texts and icons stand for them. A manager copies its display options once, in build(), and
 * derives its fluid or columnar layout from that copy on first use; later option changes are
 * announced by notification so that the owner can make a new manager. Column bounds come from
 * measuring many sample date texts, so they are kept in a small process-wide list of tables keyed
 * by database caches, width scale, time span item and day. Changes of font, locale or date format,
 * and the closing of a store, drop the tables they affect. That list is meant for the GUI thread,
 * and notification handlers hop there before touching it.
 */
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"

#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "App/ContentTableView/VLIMetadataItemIcons.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "App/Tr.h"
#include "Platform/NotificationCenter.h"
#include "TesselBase/TBAssertions.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMDateFormatter.h"
#include "VellocModel/Forecast/VLMForecastEventStoreCoordinator.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"
#include "VellocModel/RowSupport/VLMDateTexts.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <deque>

namespace velloc {

namespace {

using Item = OutlineMetadataItem;
using Bounds = VLIMetadataItemsLayoutManager::ColumnBounds;

// Fixed columns (flag, note, repeat, notifications) are not scaled.
constexpr float FixedIconColumnWidth = 25.0f;
// The gap a date column leaves to its neighbour.
constexpr double InterColumnSpacing = 8.0;
// The list is trimmed to this length from its least recently used end after a new table is added.
constexpr std::size_t MaximumBoundsTables = 4;

// A function-local static is built on first use, so a handler can be installed from another static
// initialiser without depending on initialisation order. The one handler serves the whole process,
// not a single manager.
VLIMetadataItemsLayoutManager::RowLayoutTipHandler& rowLayoutTipHandler()
{
    static VLIMetadataItemsLayoutManager::RowLayoutTipHandler handler;
    return handler;
}

// Seconds between two attempts to find a window for the row layout tip. It is read anew each time
// an attempt is scheduled.
double& tipRetryInterval()
{
    static double seconds = 1.0;
    return seconds;
}

// Called ahead of each width or ratio read, so the defaults are in place before the first lookup.
void registerColumnPreferences()
{
    // The initialiser of a local static runs once, even with concurrent callers, which makes
    // repeated calls cheap.
    static const bool registered = [] {
        VLPreference::registerDefaults({
            {VLICustomColumnsRatioOfMaximumColumnWidthToMinimumKey, 1.5},
            {VLICustomColumnsLayoutMinimumProjectWidthKey, 100.0},
            {VLICustomColumnsLayoutMinimumWidthTagsKey, 80.0},
            {VLICustomColumnsLayoutMaximumWidthTagsKey, 160.0},
            {VLICustomColumnsLayoutEstimatedDurationWidthKey, 50.0},
            {VLICustomColumnsLayoutMinimumTitleWidthKey, 200.0},
        });
        return true;
    }();
    (void)registered;
}

// A positive width (a mistyped preference falls back to its default).
float widthPreference(const QString& key, float fallback)
{
    // Zero, negative, NaN and infinite values give the fallback. NaN fails the comparison with 0,
    // and infinity is caught by isfinite.
    registerColumnPreferences();
    const float value = VLPreference::preferenceForKey(key)->floatValue();
    return value > 0 && std::isfinite(value) ? value : fallback;
}

// Factor from a minimum to a maximum width. Values below 1 are refused because they would put a
// column's maximum under its minimum.
float ratioPreference()
{
    registerColumnPreferences();
    const float value = VLPreference::preferenceForKey(VLICustomColumnsRatioOfMaximumColumnWidthToMinimumKey)->floatValue();
    return value >= 1 && std::isfinite(value) ? value : 1.5f;
}

// Factor applied to the width preferences so that columns follow the content font. Missing
// constants, or a ratio that is not positive, leave the widths unscaled.
float metadataWidthScale()
{
    const VLILayoutConstraintConstants* constants = VLILayoutConstraintConstants::constantsForContentBaseFont();
    const double scale = constants ? constants->widthScalingRatioForMetadataColumns() : 1.0;
    return scale > 0 ? float(scale) : 1.0f;
}

// Finds the database's caches through the context, or returns null without a context or extension.
// The result is a plain pointer that owns nothing; a caller that must keep the caches alive passes
// outHold and holds the shared pointer.
VLMDataStoreCaches* cachesOfContext(const VLMEditingContext* context, std::shared_ptr<void>* outHold = nullptr)
{
    if (!context)
        return nullptr;
    std::shared_ptr<void> hold = context->extension(VLMDataStoreCachesExtensionKey);
    if (outHold)
        *outHold = hold;
    // The extension is stored untyped, so this cast relies on a VLMDataStoreCaches being
    // registered under that key.
    return static_cast<VLMDataStoreCaches*>(hold.get());
}

// ---- the process-wide column bounds tables ----

struct BoundsTable {
    // Comparing the locked pointer, not a bare address, prevents a new caches object at a reused
    // address from matching an old table.
    std::weak_ptr<void> caches; // the database's caches, never kept alive by the table
    // Address to compare with a notification's object. It is not dereferenced, so it may outlive
    // the caches.
    const void* cachesIdentity = nullptr;
    // Part of the key, compared exactly: another content font scale needs another table.
    float scale = 0;
    // The date column that must also fit event time spans, if there is one. It belongs to the key
    // because that column is measured wider.
    std::optional<Item> timeSpanItem;
    // The day measured: relative day names (today, tomorrow) change with it.
    QDate day;
    // One entry per metadata item, in the order of OutlineMetadataItemAllCases(); columnLayout()
    // indexes it by the item's numeric value.
    std::vector<Bounds> columnBounds;
};

struct BoundsTables {
    std::deque<BoundsTable> tables; // most recently used first
    // Set once the observers are registered, so that later requests do not register them again.
    bool observing = false;
    // Holding the tokens here ties the observations to the process-wide state, not to whichever
    // manager first asked for a table.
    std::vector<platform::ObservationToken> observers;
};

BoundsTables& boundsTables()
{
    static BoundsTables tables;
    return tables;
}

// Runs the block at once when already on the GUI thread or when there is no application object;
// otherwise queues it. Callers therefore cannot assume that the block has finished on return, and
// whatever it captures must remain usable until the event loop gets to it.
void postOnGuiThread(std::function<void()> block)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        block();
        return;
    }
    // The tables and their observers live on the GUI thread.
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}

void postColumnWidthsWillChange()
{
    platform::NotificationCenter::defaultCenter().postNotification(VLIOutlineViewControllerColumnWidthsWillChangeNotification);
}

void postColumnWidthsDidChange()
{
    platform::NotificationCenter::defaultCenter().postNotification(VLIOutlineViewControllerColumnWidthsDidChangeNotification);
}

void dropTablesWhere(const std::function<bool(const BoundsTable&)>& predicate)
{
    std::erase_if(boundsTables().tables, predicate);
}

// Turns the application's locale change event into a reset of the measured widths, since date and
// time texts depend on the locale.
class LocaleChangeFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter installed on the application object sees the events of other objects too, and
        // widgets receive LocaleChange of their own. The check on watched keeps those from
        // clearing the tables.
        if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
            VLIMetadataItemsLayoutManager::currentLocaleDidChange();
        // Returning false lets the event continue to its receiver.
        return false;
    }
};

// Registers, once per process, for the events that make measured widths stale. columnBoundsTable()
// calls it before looking at the tables, so no table is stored without these observers.
void observeColumnBoundsInputs()
{
    BoundsTables& state = boundsTables();
    if (state.observing)
        return;
    state.observing = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The tables are cleared before the font configuration changes and the change is announced in
    // two halves: this handler posts "will change", the next one "did change".
    state.observers.push_back(center.addObserver(VLIFontRegistryConfigurationWillChangeNotification, nullptr,
                                                 [](const platform::Notification&) {
                                                     postOnGuiThread([] {
                                                         boundsTables().tables.clear();
                                                         postColumnWidthsWillChange();
                                                     });
                                                 }));
    state.observers.push_back(center.addObserver(VLIFontRegistryConfigurationDidChangeNotification, nullptr,
                                                 [](const platform::Notification&) { postOnGuiThread(postColumnWidthsDidChange); }));
    // Concerns a single database: tables measured with other caches stay. There is one
    // notification for this change, so both width notifications are posted from it, in order.
    state.observers.push_back(center.addObserver(VLMDataStoreCachesDateFormattersDidChangeNotification, nullptr,
                                                 [](const platform::Notification& n) {
                                                     const void* caches = n.object;
                                                     postOnGuiThread([caches] {
                                                         dropTablesWhere([caches](const BoundsTable& t) {
                                                             return t.cachesIdentity == caches;
                                                         });
                                                         postColumnWidthsWillChange();
                                                         postColumnWidthsDidChange();
                                                     });
                                                 }));
    // A closing store drops its tables without a width notification, because no width has changed.
    // The store pointer is captured for comparison alone.
    state.observers.push_back(center.addObserver(VLMXMLDataStoreWillCloseNotification, nullptr,
                                                 [](const platform::Notification& n) {
                                                     const void* store = n.object;
                                                     postOnGuiThread([store] {
                                                         dropTablesWhere([store](const BoundsTable& t) {
                                                             // Locking keeps the caches alive while they are
                                                             // asked for their store. Tables whose caches are
                                                             // already gone are dropped on the same pass.
                                                             const std::shared_ptr<void> caches = t.caches.lock();
                                                             return !caches
                                                                 || static_cast<VLMDataStoreCaches*>(caches.get())->dataStore() == store;
                                                         });
                                                     });
                                                 }));
    // The application becomes the filter's parent, so Qt deletes the filter together with it.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new LocaleChangeFilter(app));
}

// Counts full measurements. A request answered from a stored table leaves it unchanged, which lets
// columnBoundsMeasurementCount() show whether the tables are being reused.
int& measurementCount()
{
    static int count = 0;
    return count;
}

// Builds the bounds of all items from preferences and measured texts. With a scale of 1.2 and the
// default preferences, the project column gets 120 to 180, tags 96 to 192 and the estimate a fixed
// 60. Equal minimum and maximum mark a column as fixed, so it takes no share of spare width.
std::vector<Bounds> measureColumnBounds(VLMEditingContext* context, float scale, std::optional<Item> timeSpanItem)
{
    ++measurementCount();
    const float ratio = ratioPreference();
    const float project = widthPreference(VLICustomColumnsLayoutMinimumProjectWidthKey, 100) * scale;
    const float tagsMinimum = widthPreference(VLICustomColumnsLayoutMinimumWidthTagsKey, 80) * scale;
    // Keeps the range valid when the preferences are set the wrong way round: a minimum of 200
    // with a maximum of 160 gives a fixed 200.
    const float tagsMaximum = std::max(tagsMinimum, widthPreference(VLICustomColumnsLayoutMaximumWidthTagsKey, 160) * scale);
    const float estimate = widthPreference(VLICustomColumnsLayoutEstimatedDurationWidthKey, 50) * scale;
    // Not multiplied by the scale, because it is measured with the actual metadata font and so
    // already follows its size.
    const float dateWidth = float(VLIMetadataItemsLayoutManager::minimumDateColumnWidth(context, false));
    // Filled at most once, and only when a time span item was passed, since it costs a second full
    // measurement.
    std::optional<float> eventDateWidth;
    std::vector<Bounds> table;
    // Each item adds exactly one entry here. Skipping an item would shift the entries after it and
    // give columnLayout() the wrong bounds.
    for (Item item : OutlineMetadataItemAllCases()) {
        switch (item) {
        case Item::Project: table.push_back({item, project, project * ratio}); break;
        case Item::Tags: table.push_back({item, tagsMinimum, tagsMaximum}); break;
        case Item::EstimatedDuration: table.push_back({item, estimate, estimate}); break;
        case Item::Defer:
        case Item::Due:
        case Item::Completed:
        case Item::Planned: {
            float width = dateWidth;
            // An empty optional equals no item, so without a time span item the date columns share
            // the plain width.
            if (timeSpanItem == item) {
                if (!eventDateWidth)
                    eventDateWidth = float(VLIMetadataItemsLayoutManager::minimumDateColumnWidth(context, true));
                width = *eventDateWidth;
            }
            table.push_back({item, width, width});
            break;
        }
        case Item::Flagged:
        case Item::Repeat:
        case Item::Note:
        case Item::Notifications: table.push_back({item, FixedIconColumnWidth, FixedIconColumnWidth}); break;
        }
    }
    return table;
}

// Collects the key paths whose changes affect the given items. For actions, the project item
// contributes the assigned project task instead of the item's usual key paths.
QSet<QString> observedKeyPathsOf(const std::set<Item>& items, bool forActions)
{
    QSet<QString> paths;
    for (Item item : items) {
        if (item == Item::Project && forActions)
            paths.insert(VLMTaskAssignedProjectTask);
        else
            paths.unite(OutlineMetadataItemObservedKeyPaths(item));
    }
    return paths;
}

std::set<Item> allItems()
{
    const auto& all = OutlineMetadataItemAllCases();
    return std::set<Item>(all.begin(), all.end());
}

bool contains(const std::vector<Item>& items, Item item) { return std::find(items.begin(), items.end(), item) != items.end(); }

} // namespace

// ---- construction ----

void VLIMetadataItemsLayoutManager::setRowLayoutTipHandler(RowLayoutTipHandler handler) { rowLayoutTipHandler() = std::move(handler); }

double VLIMetadataItemsLayoutManager::rowLayoutTipRetryInterval() { return tipRetryInterval(); }

// Applies from the next scheduled attempt; one that is already waiting keeps its old delay.
void VLIMetadataItemsLayoutManager::setRowLayoutTipRetryInterval(double seconds) { tipRetryInterval() = seconds; }

VLIMetadataItemsLayoutManager::VLIMetadataItemsLayoutManager(std::shared_ptr<VLIDisplayViewOptionsSource> options,
                                                             const QString& perspectiveIdentifier, bool isProjectHierarchy,
                                                             VLMEditingContext* editingContext,
                                                             std::function<QWidget*()> windowGetter, bool relaysRowLayoutTip)
    : options_(std::move(options))
    , editingContext_(editingContext)
    , windowGetter_(std::move(windowGetter))
{
    Q_ASSERT(options_);
    // Must precede observe(), which compares later options with the layout mode that build()
    // stores.
    build(options_->current(), isProjectHierarchy);
    // Set up before observe() as well, because observe() watches this preference only if it is
    // already present. The value is read once here; a later change leads to a layout notification,
    // not to an update of this manager.
    if (perspectiveIdentifier == VLMSidebarTabIdentifierForecast) {
        forecastTimelinePreference_ = VLPreference::preferenceForKey(VLMForecastShowEventTimelinePreferenceKey, true);
        isInForecastIncludingCalendarEvents_ = forecastTimelinePreference_->boolValue();
    }
    observe(perspectiveIdentifier);
    // The observer starts from the current set of editable items, so changes to unrelated options
    // do not bring up the tip. The call after it relays the initial set, which that comparison
    // would otherwise leave out.
    if (relaysRowLayoutTip && windowGetter_) {
        tipObservation_ = options_->addChangeObserver([this, last = options_->current().editableItems](
                                                          const VLIDisplayViewOptions& changed) mutable {
            if (changed.editableItems == last)
                return;
            last = changed.editableItems;
            relayRowLayoutTip(changed.editableItems);
        });
        relayRowLayoutTip(options_->current().editableItems);
    }
}

// The perspective's identifier serves twice: it selects the stored options and tells the
// constructor whether this is the forecast.
std::unique_ptr<VLIMetadataItemsLayoutManager> VLIMetadataItemsLayoutManager::forPerspective(
    const VLMPerspectiveSettingsProtocol& settings, bool isProjectHierarchy, VLMEditingContext* editingContext,
    std::function<QWidget*()> windowGetter, bool relaysRowLayoutTip)
{
    return std::make_unique<VLIMetadataItemsLayoutManager>(
        VLISettingDisplayViewOptionsSource::forPerspective(editingContext, settings.identifier()), settings.identifier(),
        isProjectHierarchy, editingContext, std::move(windowGetter), relaysRowLayoutTip);
}

// Quick entry variant: the empty identifier, absent window getter and false hierarchy flag mean no
// forecast handling, no tip relay and no omitted project item.
VLIMetadataItemsLayoutManager::VLIMetadataItemsLayoutManager(VLMEditingContext* editingContext)
    : options_(VLISettingDisplayViewOptionsSource::forQuickEntry(editingContext))
    , editingContext_(editingContext)
{
    build(options_->current(), false);
    observe(QString());
}

// Answers from the options alone, so a caller can pick a layout before creating a manager.
bool VLIMetadataItemsLayoutManager::usesColumnarLayoutForQuickEntryInEditingContext(VLMEditingContext* editingContext)
{
    return VLISettingDisplayViewOptionsSource::forQuickEntry(editingContext)->current().usesColumnarLayout;
}

VLIMetadataItemsLayoutManager::~VLIMetadataItemsLayoutManager()
{
    *alive_ = false;
    // The flag cleared above makes a retry block that still runs return before it touches a
    // member; invalidate() then cancels the outstanding work.
    invalidate();
}

// Copies the options into the manager. The item lists are appended to and not cleared first, so
// this is meant to run once, from a constructor.
void VLIMetadataItemsLayoutManager::build(const VLIDisplayViewOptions& options, bool isProjectHierarchy)
{
    usesColumnarLayout_ = options.usesColumnarLayout;
    // The project item is left out only if three things hold: the option asks for it, the rows sit
    // in a project hierarchy, and the user has not customised the layout explicitly.
    const bool omitsProject =
        options.omitsProjectMetadataItemWhenRedundant && isProjectHierarchy && !options.isExplicitlyCustomizedLayout;
    // This order governs both lists. Shown and editable are independent, so an item may land in
    // one list, in both or in neither; for example, a hidden but editable due date appears only
    // while editing.
    for (const VLICustomMetadataItemState& state : options.nonEditingItemOrder) {
        if (omitsProject && state.item == Item::Project)
            continue;
        if (state.shown)
            visibleMetadataItems_.push_back(state.item);
        if (options.editableItems.contains(state.item))
            editingMetadataItems_.push_back(state.item);
    }
    // What rows observe covers every editable item, a project omitted above included.
    std::set<Item> observed(visibleMetadataItems_.begin(), visibleMetadataItems_.end());
    // Adding the editable items directly, not through editingMetadataItems_, brings back what the
    // loop skipped.
    observed.insert(options.editableItems.begin(), options.editableItems.end());
    projectRequiredObserverKeyPaths_ = observedKeyPathsOf(observed, false);
    actionRequiredObserverKeyPaths_ = observedKeyPathsOf(observed, true);
    // A negative limit becomes 0.
    tagLimit_ = std::max(0, options.tagLimit);
    hasAutoExpandingNotes_ = options.hasAutoExpandingNotes;
    shouldShowFullProjectPath_ = options.showFullProjectPath;
}

// Turns option changes into layout notifications. The posted blocks capture values and not the
// manager, so they still work if it is destroyed before the next turn.
void VLIMetadataItemsLayoutManager::observe(const QString&)
{
    const bool constructedColumnar = usesColumnarLayout_;
    cancellables_.push_back(options_->addChangeObserver([constructedColumnar](const VLIDisplayViewOptions& options) {
        // The comparison is with the mode at construction, not with the previous change. If a
        // columnar manager sees fluid options twice, both changes post the mode notification; a
        // switch back to columnar posts just the layout one.
        const bool modeChanged = options.usesColumnarLayout != constructedColumnar;
        // Never from within the observing call: the owner replaces the manager in answer.
        platform::RunLoop::performOnNextTurn([modeChanged] {
            auto& center = platform::NotificationCenter::defaultCenter();
            if (modeChanged)
                center.postNotification(VLILayoutModeDidChangeNotification);
            center.postNotification(VLILayoutDidChangeNotification);
        });
    }));
    // The preference is set for the forecast alone. Toggling it alters which column must fit event
    // time spans, so the layout has to be made anew.
    if (forecastTimelinePreference_) {
        cancellables_.push_back(VLPreference::addObserverForPreference(forecastTimelinePreference_, [](VLPreference*) {
            platform::RunLoop::performOnNextTurn(
                [] { platform::NotificationCenter::defaultCenter().postNotification(VLILayoutDidChangeNotification); });
        }));
    }
}

// Ends observation and the tip relay but leaves the item lists and computed layouts in place, so
// these can still be read afterwards.
void VLIMetadataItemsLayoutManager::invalidate()
{
    cancellables_.clear();
    // The relay ends here too: a manager its owner dropped must not keep
    // asking for a window every second.
    tipObservation_.reset();
    tipRetry_.cancel();
    pendingRowLayoutTipVisibilityInfo_.reset();
}

// Hands the editable items to the tip handler at once if there is a window, and otherwise
// remembers them for a retry. A direct delivery discards the remembered set and the waiting retry,
// so that an older set is not shown after a newer one.
void VLIMetadataItemsLayoutManager::relayRowLayoutTip(const std::set<Item>& editableItems)
{
    QWidget* window = windowGetter_ ? windowGetter_() : nullptr;
    if (window) {
        pendingRowLayoutTipVisibilityInfo_.reset();
        tipRetry_.cancel();
        if (const RowLayoutTipHandler& handler = rowLayoutTipHandler())
            handler(editableItems, window);
        return;
    }
    // Overwrites any earlier set, so the waiting retry delivers the latest one. A running timer is
    // left alone; restarting it with each change could postpone the tip again and again.
    pendingRowLayoutTipVisibilityInfo_ = editableItems;
    if (!tipRetry_.isPending())
        retryRowLayoutTip();
}

void VLIMetadataItemsLayoutManager::retryRowLayoutTip()
{
    // The block captures this, so it also needs a weak reference to the life flag to tell whether
    // the manager still exists.
    std::weak_ptr<bool> alive = alive_;
    tipRetry_ = platform::RunLoop::performAfterDelay(tipRetryInterval(), [this, alive] {
        const auto isAlive = alive.lock();
        // The order matters: the flag is tested before the pending set, which is a member and must
        // not be read after destruction.
        if (!isAlive || !*isAlive || !pendingRowLayoutTipVisibilityInfo_)
            return;
        QWidget* window = windowGetter_ ? windowGetter_() : nullptr;
        if (!window) {
            // Still no window, so the next attempt is scheduled. This goes on until a window
            // appears or invalidate() cancels it.
            retryRowLayoutTip();
            return;
        }
        // Copied out because the reset on the next line destroys the stored set, while the handler
        // still needs it.
        const std::set<Item> pending = *pendingRowLayoutTipVisibilityInfo_;
        pendingRowLayoutTipVisibilityInfo_.reset();
        if (const RowLayoutTipHandler& handler = rowLayoutTipHandler())
            handler(pending, window);
    });
}

// ---- layouts ----

const VLIMetadataItemsLayoutManager::FluidLayout& VLIMetadataItemsLayoutManager::fluidLayout()
{
    // Built on first use and then kept. Item and key path lists are filled side by side, so the
    // same index refers to the same item in both.
    if (!fluidLayout_) {
        // Rows show the flag and the note through their own controls.
        FluidLayout layout;
        auto inFluidLine = [](Item item) { return item != Item::Flagged && item != Item::Note; };
        for (Item item : visibleMetadataItems_)
            if (inFluidLine(item)) {
                layout.fieldItems.push_back(item);
                layout.fieldKeyPaths.append(OutlineMetadataItemModelKey(item));
            }
        for (Item item : editingMetadataItems_)
            if (inFluidLine(item)) {
                layout.editingFieldItems.push_back(item);
                layout.editingFieldKeyPaths.append(OutlineMetadataItemModelKey(item));
            }
        fluidLayout_ = std::move(layout);
    }
    return *fluidLayout_;
}

// Sums the columns' minimum widths. A title of 200 with a ratio of 1.5, a project column of 100 to
// 150 and a flag of 25 give 125 for the metadata columns, 25 of it fixed, and a minimum total of
// 325.
VLIMetadataItemsLayoutManager::ColumnLayout VLIMetadataItemsLayoutManager::ColumnLayout::make(
    float minimumTitleWidth, float ratio, const std::vector<ColumnBounds>& columns)
{
    ColumnLayout layout;
    layout.minimumTitleWidth = minimumTitleWidth;
    layout.maximumTitleWidth = ratio * minimumTitleWidth;
    // The title takes position 0 here, so metadata column i is found at i + 1.
    layout.minimumColumnWidths.append(double(minimumTitleWidth));
    for (const ColumnBounds& bounds : columns) {
        layout.fieldItems.push_back(bounds.item);
        layout.fieldKeyPaths.append(OutlineMetadataItemModelKey(bounds.item));
        layout.minimumMetadataColumnsWidth += bounds.minimumWidth;
        if (bounds.isFixedWidth())
            layout.totalFixedWidthMetadataColumnsWidth += bounds.minimumWidth;
        layout.minimumColumnWidths.append(double(bounds.minimumWidth));
        layout.columnBounds.push_back(bounds);
    }
    layout.minimumTotalWidth = layout.minimumTitleWidth + layout.minimumMetadataColumnsWidth;
    return layout;
}

// Combines the visible items with the shared bounds table on first use. The bounds are copied into
// the layout, so it stays intact when the shared table is later evicted or cleared.
const VLIMetadataItemsLayoutManager::ColumnLayout& VLIMetadataItemsLayoutManager::columnLayout()
{
    if (!columnLayout_) {
        // Outside the forecast, or with calendar events hidden, no column needs room for time
        // spans.
        const std::optional<Item> timeSpanItem =
            isInForecastIncludingCalendarEvents_ ? forecastEventSimilarMetadataItems().timeSpanItem : std::nullopt;
        const std::vector<ColumnBounds> all = columnBoundsTable(editingContext_, timeSpanItem);
        std::vector<ColumnBounds> columns;
        for (Item item : visibleMetadataItems_) {
            // The item's numeric value is the index, so the table must list the items in the order
            // of their values. A value beyond the end is logged and its column skipped, which
            // avoids reading out of range.
            if (std::size_t(item) >= all.size()) {
                qWarning().noquote() << QStringLiteral("No column for metadata item %1; the column is left out").arg(int(item));
                continue;
            }
            columns.push_back(all[std::size_t(item)]);
        }
        const float titleWidth = widthPreference(VLICustomColumnsLayoutMinimumTitleWidthKey, 200) * metadataWidthScale();
        columnLayout_ = ColumnLayout::make(titleWidth, ratioPreference(), columns);
    }
    return *columnLayout_;
}

// Chooses the items whose places a calendar event's time and calendar name take over in a row.
const VLIMetadataItemsLayoutManager::ForecastEventSimilarMetadataItems&
VLIMetadataItemsLayoutManager::forecastEventSimilarMetadataItems()
{
    if (!forecastItems_) {
        // In fluid mode the candidates come from the fluid line, which is built here if it does
        // not exist yet.
        const std::vector<Item>& candidates = usesColumnarLayout_ ? visibleMetadataItems_ : fluidLayout().fieldItems;
        ForecastEventSimilarMetadataItems items;
        // The first match wins, so the order is a ranking. If defer, completed and tags are
        // visible, the time span goes to defer and the calendar to tags; if none match, the fields
        // stay empty.
        for (Item item : {Item::Due, Item::Defer, Item::Completed})
            if (!items.timeSpanItem && contains(candidates, item))
                items.timeSpanItem = item;
        for (Item item : {Item::Project, Item::Tags})
            if (!items.calendarItem && contains(candidates, item))
                items.calendarItem = item;
        forecastItems_ = items;
    }
    return *forecastItems_;
}

QVariantList VLIMetadataItemsLayoutManager::columnsWidthsForAvailableWidth(double availableWidth, double relativeIndent)
{
    return columnWidths(columnLayout(), availableWidth, relativeIndent);
}

// Shares the width in proportion to the minimum widths. With a title of 200, a project column of
// 100 to 150 and a flag of 25, an available 625 leaves 600 to stretch over a minimum of 300: title
// 400, project 200. The project is capped at 150 and its surplus of 50 goes to the title. An
// indent of 20 then gives 430, 150 and 25, which add up to 605.
QVariantList VLIMetadataItemsLayoutManager::columnWidths(const ColumnLayout& layout, double availableWidth, double relativeIndent)
{
    const double minimumTotal = layout.minimumTotalWidth;
    const double fixed = layout.totalFixedWidthMetadataColumnsWidth;
    const double title = layout.minimumTitleWidth;
    // An available width below the minimum total is raised to it, so columns do not shrink under
    // their minimum and the result can then be wider than the space given.
    const double stretchable = std::max(minimumTotal, availableWidth) - fixed;
    const double minimumStretchable = double(layout.minimumTotalWidth - layout.totalFixedWidthMetadataColumnsWidth);

    std::vector<double> widths;
    widths.reserve(layout.columnBounds.size());
    for (const ColumnBounds& bounds : layout.columnBounds) {
        // Fixed columns keep their width. The second test avoids a division by zero when nothing
        // can stretch.
        if (bounds.isFixedWidth() || minimumStretchable <= 0)
            widths.push_back(bounds.minimumWidth);
        else
            widths.push_back(std::floor(stretchable * bounds.minimumWidth / minimumStretchable));
    }
    // Rounding down keeps widths whole; the fractions lost are left unused.
    double titleWidth = minimumStretchable > 0 ? std::floor(stretchable * title / minimumStretchable) : title;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const double maximum = layout.columnBounds[i].maximumWidth;
        if (widths[i] > maximum) {
            // What a column cannot use beyond its maximum is given to the title, so the row
            // remains filled.
            titleWidth += widths[i] - maximum;
            widths[i] = maximum;
        }
    }
    // The indent is taken from the title alone, which keeps the metadata columns aligned across
    // rows of different depth. The outer limit stops the title at the space left after the indent.
    titleWidth = std::min(availableWidth - relativeIndent, std::max(titleWidth - relativeIndent, title - relativeIndent));

    QVariantList result;
    result.append(titleWidth);
    for (double width : widths)
        result.append(width);
    return result;
}

bool VLIMetadataItemsLayoutManager::highlightUsingTextSizeAtIndex(int index)
{
    const ColumnLayout& layout = columnLayout();
    // Index 0 is the title and index 1 the first metadata column, as in
    // columnsWidthsForAvailableWidth(). The title and indexes out of range give false.
    if (index <= 0 || index > int(layout.fieldItems.size()))
        return false;
    const Item item = layout.fieldItems[std::size_t(index - 1)];
    return item == Item::Defer || item == Item::Due;
}

// ---- texts of a task's items ----

QString VLIMetadataItemsLayoutManager::textForItem(const VLMTask* task, Item item) const
{
    if (!task || task->hasBeenDeletedOrInvalidated())
        return QString();
    // Prefers the database's shared formatter. Without caches it makes one for this call, taking
    // its clock from the context; that formatter is local, so the captured context pointer does
    // not outlive the call.
    auto dateText = [&](const QString& key, const QDateTime& date) -> QString {
        if (!date.isValid())
            return QString();
        VLMDateFormatterConfiguration configuration;
        configuration.setPropertyName(key);
        configuration.setUsesRelativeDayNames(true);
        configuration.setUsesCurrentDateAsAutomaticStylingReferenceDate(true);
        if (VLMDataStoreCaches* caches = cachesOfContext(editingContext_))
            return caches->dateFormatterWithConfiguration(configuration)->stringForDate(date);
        const VLMSettingWrapper* settings = editingContext_ ? editingContext_->settingWrapper() : nullptr;
        VLMEditingContext* context = editingContext_;
        const VLMDateFormatter formatter(configuration, VLMDefaultTimeForDateKey(key, settings), [context] {
            return context ? context->now() : QDateTime::currentDateTime();
        });
        return formatter.stringForDate(date);
    };
    switch (item) {
    case Item::Project: {
        // A project's own row has no containing project to name.
        if (task->isProjectRoot())
            return QString();
        const VLMTask* project = task->containingProject();
        return project ? project->name() : QString();
    }
    case Item::Tags: {
        QStringList names;
        for (const VLMContext* tag : task->orderedTags())
            names.append(tag->name());
        return names.isEmpty() ? QString() : names.join(QStringLiteral(", "));
    }
    case Item::EstimatedDuration: {
        const std::optional<double> seconds = task->estimatedTimeSpan();
        // Tests whether an estimate is present, not its size, so an estimate of 0 seconds is still
        // formatted.
        return seconds ? VLMTaskDateTexts::briefTimeSpanFormatter().stringForTimeSpan(*seconds) : QString();
    }
    case Item::Defer: return dateText(VLMTaskDateToStart, task->dateToStart());
    case Item::Due: return dateText(VLMTaskDateDue, task->dateDue());
    case Item::Planned: return dateText(VLMTaskDatePlanned, task->datePlanned());
    case Item::Completed: return dateText(VLMTaskDateCompleted, task->dateCompleted());
    // A null string means "nothing to show". A repeating task returns a non-null one, so
    // fluidItemTextsForTask() keeps the item although it has no wording of its own.
    case Item::Repeat: return task->repeats() ? QStringLiteral("") : QString();
    case Item::Notifications: {
        const int count = int(task->alarms().size());
        return count > 0 ? Tr::tr("%n notification(s)", "A row's notifications field", count) : QString();
    }
    // Rows present these two through their own controls, so they have no text here.
    case Item::Flagged:
    case Item::Note: return QString();
    }
    return QString();
}

// Pairs the fluid items with their texts. While reading, items with a null text are left out;
// while editing, they get their placeholder so that the field can still be reached. A null or
// deleted task thus yields an empty list, or placeholders alone when editing.
std::vector<VLIMetadataItemsLayoutManager::ItemText> VLIMetadataItemsLayoutManager::fluidItemTextsForTask(const VLMTask* task,
                                                                                                          bool editing)
{
    std::vector<ItemText> result;
    const FluidLayout& layout = fluidLayout();
    for (Item item : editing ? layout.editingFieldItems : layout.fieldItems) {
        const QString text = textForItem(task, item);
        if (!text.isNull())
            result.push_back({item, text});
        else if (editing)
            result.push_back({item, VLMFieldLabelProvider::label(item, VLMFieldLabelProvider::Placeholder)});
    }
    return result;
}

// ---- class-level ----

QSet<QString> VLIMetadataItemsLayoutManager::projectObserverKeyPaths() { return observedKeyPathsOf(allItems(), false); }

QSet<QString> VLIMetadataItemsLayoutManager::actionObserverKeyPaths() { return observedKeyPathsOf(allItems(), true); }

// Returns the bounds of all items, measured at most once per combination of caches, scale, time
// span item and day while the table is kept. The result is a copy, so later changes to the shared
// list do not affect the caller.
std::vector<VLIMetadataItemsLayoutManager::ColumnBounds>
VLIMetadataItemsLayoutManager::columnBoundsTable(VLMEditingContext* editingContext, std::optional<Item> timeSpanItem)
{
    observeColumnBoundsInputs();
    const float scale = metadataWidthScale();
    // Keeps the caches alive for the whole call, so the table added below cannot be among the
    // expired ones that are dropped at the end.
    std::shared_ptr<void> hold;
    VLMDataStoreCaches* caches = cachesOfContext(editingContext, &hold);
    if (!caches) {
        // Without the database's caches there is nothing stable to key a
        // table by: measure for this request alone.
        return measureColumnBounds(editingContext, scale, timeSpanItem);
    }
    // The context's own clock decides the day, converted to local time so that the change falls on
    // local midnight.
    const QDate today = (editingContext ? editingContext->now() : QDateTime::currentDateTime()).toLocalTime().date();
    BoundsTables& state = boundsTables();
    // Tables of other days are of no further use.
    dropTablesWhere([&today](const BoundsTable& t) { return t.day != today; });
    for (auto it = state.tables.begin(); it != state.tables.end(); ++it) {
        // An expired table locks to null, and hold is not null here, so such a table cannot match.
        if (it->caches.lock() == hold && it->scale == scale && it->timeSpanItem == timeSpanItem && it->day == today) {
            // Moved out before the erase, which invalidates the iterator; the immediate return
            // means the loop does not go on with it. Placing it in front marks it as most recently
            // used.
            BoundsTable table = std::move(*it);
            state.tables.erase(it);
            state.tables.push_front(std::move(table));
            return state.tables.front().columnBounds;
        }
    }
    BoundsTable table;
    table.caches = hold;
    table.cachesIdentity = caches;
    table.scale = scale;
    table.timeSpanItem = timeSpanItem;
    table.day = today;
    // Measured before the table enters the list, so the list does not hold a table without bounds.
    table.columnBounds = measureColumnBounds(editingContext, scale, timeSpanItem);
    state.tables.push_front(std::move(table));
    while (state.tables.size() > MaximumBoundsTables)
        state.tables.pop_back();
    // Tables of databases that went away are of no further use.
    dropTablesWhere([](const BoundsTable& t) { return t.caches.expired(); });
    return state.tables.empty() ? measureColumnBounds(editingContext, scale, timeSpanItem)
                                : state.tables.front().columnBounds;
}

int VLIMetadataItemsLayoutManager::cachedColumnBoundsTableCount() { return int(boundsTables().tables.size()); }

int VLIMetadataItemsLayoutManager::columnBoundsMeasurementCount() { return measurementCount(); }

// Clears the tables of all databases, since the locale affects every date text, and then has
// layouts refreshed. It may be called from another thread; the work is then queued.
void VLIMetadataItemsLayoutManager::currentLocaleDidChange()
{
    postOnGuiThread([] {
        boundsTables().tables.clear();
        postColumnWidthsWillChange();
        postColumnWidthsDidChange();
    });
}

// Finds the width that fits the longest text a date column is expected to show: 16 formatters are
// applied to 32 sample dates, so 512 texts are measured, plus the placeholders. That cost is why
// the results are kept in tables.
double VLIMetadataItemsLayoutManager::minimumDateColumnWidth(VLMEditingContext* editingContext, bool includeEventTimeSpans)
{
    std::vector<std::shared_ptr<const VLMDateFormatter>> formatters;
    VLMDataStoreCaches* caches = cachesOfContext(editingContext);
    const VLMSettingWrapper* settings = editingContext ? editingContext->settingWrapper() : nullptr;
    std::function<QDateTime()> clock = [editingContext] {
        return editingContext ? editingContext->now() : QDateTime::currentDateTime();
    };
    // Every date column's key, the planned one included (its column is as
    // wide as the others and shows the same kinds of text).
    for (const QString& key : {VLMTaskDateToStart, VLMTaskDateDue, VLMTaskDateCompleted, VLMTaskDatePlanned}) {
        // The four combinations of relative day names and automatic styling against the current
        // date. textForItem() uses the one with both on.
        for (const auto& [relative, referenceNow] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
            VLMDateFormatterConfiguration configuration;
            configuration.setPropertyName(key);
            configuration.setUsesRelativeDayNames(relative);
            configuration.setUsesCurrentDateAsAutomaticStylingReferenceDate(referenceNow);
            if (caches)
                formatters.push_back(caches->dateFormatterWithConfiguration(configuration));
            else
                formatters.push_back(std::make_shared<VLMDateFormatter>(configuration, VLMDefaultTimeForDateKey(key, settings), clock));
        }
    }
    // Read once, so that yesterday, today and tomorrow refer to the same day even around midnight.
    const QDateTime now = clock();
    const QDate today = now.toLocalTime().date();
    // The fixed samples use 2020, a leap year; in a common year 29 February would be an invalid
    // date and yield no useful text.
    std::vector<QDateTime> samples;
    // A long month, the weekdays of a whole week, afternoon times.
    for (const auto& [month, day] : {std::pair{12, 24}, {9, 23}, {9, 24}, {9, 25}, {9, 28}})
        samples.push_back(QDateTime(QDate(2020, month, day), QTime(12, 59, 59)));
    // Yesterday, today and tomorrow (relative day names), today's evening.
    for (int offset : {-1, 0, 1})
        samples.push_back(QDateTime(today.addDays(offset), QTime(0, 0)));
    samples.push_back(QDateTime(today, QTime(17, 0)));
    samples.push_back(QDateTime(today, QTime(23, 0)));
    // One- and two-digit days, long month names, morning and evening times.
    for (const auto& [month, day] : {std::pair{9, 30}, {12, 24}, {5, 3}, {2, 29}})
        for (const QTime& time : {QTime(0, 0), QTime(11, 45), QTime(23, 59), QTime(17, 0)})
            samples.push_back(QDateTime(QDate(2020, month, day), time));
    for (int offset : {-1, 0, 1})
        for (const QTime& time : {QTime(10, 45), QTime(23, 59)})
            samples.push_back(QDateTime(today.addDays(offset), time));

    // The metrics must use the font the date fields are drawn with. A change of font reaches
    // stored widths through the font registry observers.
    const QFontMetricsF metrics(VLIFontRegistry::sharedFontRegistry()->dateTimeMetadataFont());
    // Each text sits beside an icon as wide as the repeat icon.
    const double iconWidth = repeatAttributePlatformIcon().deviceIndependentSize().width();
    double widest = 0;
    auto measure = [&](const QString& text) { widest = std::max(widest, metrics.horizontalAdvance(text) + iconWidth); };
    for (const QDateTime& date : samples)
        for (const auto& formatter : formatters)
            measure(formatter->stringForDate(date));
    // The placeholders count too, because an empty date field shows one of them and a translation
    // can be longer than a date.
    measure(deferNoValueDisplayString());
    measure(dueNoValueDisplayString());
    measure(completionDateNoValueDisplayString());
    // Event rows put their time span in this column, so the all-day label and two sample spans in
    // the current locale also have to fit.
    if (includeEventTimeSpans) {
        measure(Tr::tr("All Day", "An all-day calendar event's time in a forecast row"));
        const QLocale locale;
        for (const auto& [from, to] : {std::pair{QTime(10, 45), QTime(11, 45)}, {QTime(23, 30), QTime(23, 59)}})
            measure(Tr::tr("%1 – %2", "A calendar event's time span: start and end time")
                        .arg(locale.toString(from, QLocale::ShortFormat), locale.toString(to, QLocale::ShortFormat)));
    }
    const double padding = ConditionalDisplayColors::shared().textFieldHighlightPadding();
    // Padding applies on both sides, the gap once. A widest text of 96.3 with a padding of 4 gives
    // 97 + 8 + 8 = 113.
    return std::ceil(widest) + 2 * padding + InterColumnSpacing;
}

// ---- texts and pictures ----

namespace {

QString noValueText(Item item)
{
    return VLMFieldLabelProvider::label(item, VLMFieldLabelProvider::Placeholder);
}

} // namespace

// The label is looked up on the first call and then kept for the process. The other placeholder
// functions below work the same way.
QString VLIMetadataItemsLayoutManager::deferNoValueDisplayString()
{
    static const QString text = noValueText(Item::Defer);
    return text;
}

QString VLIMetadataItemsLayoutManager::dueNoValueDisplayString()
{
    static const QString text = noValueText(Item::Due);
    return text;
}

QString VLIMetadataItemsLayoutManager::completionDateNoValueDisplayString()
{
    static const QString text = noValueText(Item::Completed);
    return text;
}

QString VLIMetadataItemsLayoutManager::projectPlaceholderString()
{
    static const QString text = noValueText(Item::Project);
    return text;
}

QString VLIMetadataItemsLayoutManager::tagsPlaceholderString()
{
    static const QString text = noValueText(Item::Tags);
    return text;
}

// Maps a project type to an icon name. An unknown type is reported through TB_NOTREACHED, and
// where that returns, the undefined icon is used.
QString VLIMetadataItemsLayoutManager::resourceNameForParentType(int projectType)
{
    switch (projectType) {
    case VLMProjectTypeUndefined: return VLIIconProjectUndefined;
    case VLMProjectTypeParallel: return VLIIconProjectParallel;
    case VLMProjectTypeSequential: return VLIIconProjectSequential;
    case VLMProjectTypeSingleActions: return VLIIconProjectSingleAction;
    default:
        TB_NOTREACHED(QStringLiteral("Unexpected project type %1").arg(projectType));
        return VLIIconProjectUndefined;
    }
}

// Reports a name that has no image and still returns the null image, so callers have to cope with
// one. The named icon functions below skip this check.
QImage VLIMetadataItemsLayoutManager::platformImageForResourceName(const QString& name)
{
    const QImage image = VLIMetadataItemIcons::imageNamed(name);
    if (image.isNull())
        TB_NOTREACHED(QStringLiteral("No image named %1").arg(name));
    return image;
}

QImage VLIMetadataItemsLayoutManager::parentTypeAttributeUndefinedPlatformIcon()
{
    return VLIMetadataItemIcons::imageNamed(VLIIconProjectUndefined);
}

// Compares the status with the known values; inactive is drawn as on hold. Another status is
// reported and gets the default icon.
QImage VLIMetadataItemsLayoutManager::platformImageForProjectStatus(const QString& status)
{
    if (status == VLMStatusInactive)
        return VLIMetadataItemIcons::imageNamed(VLIIconProjectStatusOnHold);
    if (status == VLMStatusDone)
        return VLIMetadataItemIcons::imageNamed(VLIIconProjectStatusCompleted);
    if (status == VLMStatusDropped)
        return VLIMetadataItemIcons::imageNamed(VLIIconProjectStatusDropped);
    if (status == VLMStatusActive)
        return VLIMetadataItemIcons::imageNamed(VLIIconProjectStatusActive);
    TB_NOTREACHED(QStringLiteral("Unexpected project status"));
    return projectStatusAttributeDefaultPlatformIcon();
}

QString VLIMetadataItemsLayoutManager::projectStatusDefaultSystemImageName() { return VLIIconProjectStatusDefault; }

QImage VLIMetadataItemsLayoutManager::projectStatusAttributeDefaultPlatformIcon()
{
    return VLIMetadataItemIcons::imageNamed(VLIIconProjectStatusDefault);
}

QImage VLIMetadataItemsLayoutManager::flaggedAttributePlatformIcon() { return VLIMetadataItemIcons::imageNamed(VLIIconFlag); }

QImage VLIMetadataItemsLayoutManager::flaggedFilledAttributePlatformIcon()
{
    return VLIMetadataItemIcons::imageNamed(VLIIconFlagFilled);
}

QImage VLIMetadataItemsLayoutManager::emptyNotePlatformIcon() { return VLIMetadataItemIcons::imageNamed(VLIIconNoteEmpty); }

QImage VLIMetadataItemsLayoutManager::textWithAttachmentNotePlatformIcon()
{
    return VLIMetadataItemIcons::imageNamed(VLIIconNoteTextWithAttachment);
}

QImage VLIMetadataItemsLayoutManager::textOnlyNotePlatformIcon() { return VLIMetadataItemIcons::imageNamed(VLIIconNoteText); }

QImage VLIMetadataItemsLayoutManager::notificationAttributePlatformIcon()
{
    return VLIMetadataItemIcons::imageNamed(VLIIconNotification);
}

QImage VLIMetadataItemsLayoutManager::repeatAttributePlatformIcon() { return VLIMetadataItemIcons::imageNamed(VLIIconRepeat); }

// The note item maps to the icon for a note with text; the empty and attachment variants have
// functions of their own. A value outside the enumeration gives a null name.
QString VLIMetadataItemsLayoutManager::iconNameForItem(Item item)
{
    switch (item) {
    case Item::Project: return VLIIconProject;
    case Item::Flagged: return VLIIconFlag;
    case Item::Tags: return VLIIconTags;
    case Item::EstimatedDuration: return VLIIconEstimate;
    case Item::Defer: return VLIIconDefer;
    case Item::Due: return VLIIconDue;
    case Item::Completed: return VLIIconCompleted;
    case Item::Repeat: return VLIIconRepeat;
    case Item::Note: return VLIIconNoteText;
    case Item::Notifications: return VLIIconNotification;
    case Item::Planned: return VLIIconPlanned;
    }
    return {};
}

QImage VLIMetadataItemsLayoutManager::platformIconForItem(Item item) { return VLIMetadataItemIcons::imageNamed(iconNameForItem(item)); }

QColor VLIMetadataItemsLayoutManager::tintColorForAppAreaIdentifier(const VLMAppAreaIdentifier& area)
{
    // The areas' own colours, the same in light and dark appearances.
    switch (area.value()) {
    case VLMAppAreaIdentifier::Inbox: return QColor(0x3b, 0x82, 0xd6);
    case VLMAppAreaIdentifier::Projects: return QColor(0x5e, 0x6c, 0xd8);
    case VLMAppAreaIdentifier::Tags: return QColor(0x9b, 0x59, 0xb6);
    case VLMAppAreaIdentifier::Forecast: return QColor(0xd9, 0x4a, 0x3c);
    case VLMAppAreaIdentifier::Flagged: return QColor(0xe8, 0x8a, 0x1a);
    case VLMAppAreaIdentifier::Nearby: return QColor(0x2e, 0xa8, 0x6b);
    case VLMAppAreaIdentifier::Review: return QColor(0x8e, 0x7b, 0x5a);
    case VLMAppAreaIdentifier::Changed: return QColor(0x4f, 0x9d, 0xa6);
    case VLMAppAreaIdentifier::Completed: return QColor(0x6b, 0x8e, 0x23);
    case VLMAppAreaIdentifier::CustomPerspective: return QColor(0x70, 0x70, 0x78);
    }
    // An area without a colour of its own gives an invalid QColor, which callers can detect with
    // isValid().
    return QColor();
}

} // namespace velloc
