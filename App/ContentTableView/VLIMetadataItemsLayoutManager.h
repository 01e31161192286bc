#pragma once
// Which metadata items (project, flag, tags, estimate, dates, repetition,
// note, notifications) the rows of one outline show beside their titles, in
// which order and how: in columns of computed widths or as a wrapping line
// of icon fields. One manager per content outline, built from the display
// view options of its perspective (VLIDisplayViewOptions.h) and read once:
// when the options change it announces it, and its owner drops it
// (invalidate()) and builds a fresh one.
//
// The class functions are also where rows, Quick Entry and the date column
// measurement get the fixed pictures and texts of metadata items.
//
// The columns' minimum and maximum widths (the date columns are measured,
// the expensive part) are kept process-wide, a few tables keyed by the database's caches
// (held weakly), the metadata width scale, the forecast time-span item and
// the day (relative day names such as "Tomorrow" are measured for the day).
// They are dropped when the interface fonts or the locale change, when the
// database's date formatters change and when its store closes; the
// column-width notifications are posted on the GUI thread whichever thread
// reported the change.
//
// GUI thread only.

#include "App/ContentTableView/VLIDisplayViewOptions.h"
#include "Platform/ObservationToken.h"
#include "Platform/RunLoop.h"
#include "VellocModel/RowSupport/VLMOutlineMetadataItem.h"

#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QWidget;
class VLMDataStoreCaches;
class VLMTask;
class VLMEditingContext;
class VLMPerspectiveSettingsProtocol;
class VLPreference;
class VLMAppAreaIdentifier;

namespace velloc {

// Posted (no object) on the GUI thread's next turn.
inline const QString VLILayoutModeDidChangeNotification = QStringLiteral("LayoutModeDidChangeNotification");
inline const QString VLILayoutDidChangeNotification = QStringLiteral("LayoutDidChangeNotification");
// The shared column width table was discarded; widths will be, or have been, recomputed.
inline const QString VLIOutlineViewControllerColumnWidthsWillChangeNotification = QStringLiteral("outlineViewColumnWidthsWillChange");
inline const QString VLIOutlineViewControllerColumnWidthsDidChangeNotification = QStringLiteral("outlineViewColumnWidthsDidChange");

// The preferences of the column widths, in points (registered with these defaults).
inline const QString VLICustomColumnsRatioOfMaximumColumnWidthToMinimumKey = QStringLiteral("CustomColumnsRatioOfMaximumColumnWidthToMinimum");
inline const QString VLICustomColumnsLayoutMinimumProjectWidthKey = QStringLiteral("CustomColumnsLayoutMinimumProjectWidth");
inline const QString VLICustomColumnsLayoutMinimumWidthTagsKey = QStringLiteral("CustomColumnsLayoutMinimumWidthTags");
inline const QString VLICustomColumnsLayoutMaximumWidthTagsKey = QStringLiteral("CustomColumnsLayoutMaximumWidthTags");
inline const QString VLICustomColumnsLayoutEstimatedDurationWidthKey = QStringLiteral("CustomColumnsLayoutEstimatedDurationWidth");
inline const QString VLICustomColumnsLayoutMinimumTitleWidthKey = QStringLiteral("CustomColumnsLayoutMinimumTitleWidth");

class VLIMetadataItemsLayoutManager {
public:
    using Item = OutlineMetadataItem;

    struct FluidLayout {
        std::vector<Item> fieldItems;
        QStringList fieldKeyPaths;
        std::vector<Item> editingFieldItems;
        QStringList editingFieldKeyPaths;
    };

    struct ColumnBounds {
        Item item = Item::Project;
        float minimumWidth = 0;
        float maximumWidth = 0;
        bool isFixedWidth() const { return minimumWidth == maximumWidth; }
    };

    struct ColumnLayout {
        std::vector<Item> fieldItems;
        QStringList fieldKeyPaths;
        float minimumTitleWidth = 0;
        float maximumTitleWidth = 0;
        float minimumTotalWidth = 0;
        // The minimum title width first, then each column's.
        QVariantList minimumColumnWidths;
        float totalFixedWidthMetadataColumnsWidth = 0;
        float minimumMetadataColumnsWidth = 0;
        std::vector<ColumnBounds> columnBounds;

        // A layout of these columns (for tests and the forecast's own rows).
        static ColumnLayout make(float minimumTitleWidth, float ratio, const std::vector<ColumnBounds>& columns);
    };

    struct ForecastEventSimilarMetadataItems {
        std::optional<Item> timeSpanItem;
        std::optional<Item> calendarItem;
    };

    // The tip that shows a person which row fields can be edited, told the
    // editable items and the outline's window (a hook: the tips come with the
    // document window's tips).
    using RowLayoutTipHandler = std::function<void(const std::set<Item>& editableItems, QWidget* window)>;
    static void setRowLayoutTipHandler(RowLayoutTipHandler handler);
    // Seconds between the relay's asks for a window (1.0; tests shorten it).
    static double rowLayoutTipRetryInterval();
    static void setRowLayoutTipRetryInterval(double seconds);

    // A perspective's outline. `relaysRowLayoutTip`: the outline belongs to
    // the default database's window. The window getter answers the outline's
    // window, or none while it has none.
    VLIMetadataItemsLayoutManager(std::shared_ptr<VLIDisplayViewOptionsSource> options, const QString& perspectiveIdentifier,
                                  bool isProjectHierarchy, VLMEditingContext* editingContext,
                                  std::function<QWidget*()> windowGetter, bool relaysRowLayoutTip);
    // The perspective's options as the database's settings give them.
    static std::unique_ptr<VLIMetadataItemsLayoutManager> forPerspective(const VLMPerspectiveSettingsProtocol& settings,
                                                                         bool isProjectHierarchy,
                                                                         VLMEditingContext* editingContext,
                                                                         std::function<QWidget*()> windowGetter,
                                                                         bool relaysRowLayoutTip);
    // The Quick Entry panel's (and any outline without perspective settings).
    explicit VLIMetadataItemsLayoutManager(VLMEditingContext* editingContext);
    static bool usesColumnarLayoutForQuickEntryInEditingContext(VLMEditingContext* editingContext);
    ~VLIMetadataItemsLayoutManager();
    VLIMetadataItemsLayoutManager(const VLIMetadataItemsLayoutManager&) = delete;
    VLIMetadataItemsLayoutManager& operator=(const VLIMetadataItemsLayoutManager&) = delete;

    // ---- what rows ask ----
    bool usesColumnarLayout() const { return usesColumnarLayout_; }
    const std::vector<Item>& visibleMetadataItems() const { return visibleMetadataItems_; }
    const std::vector<Item>& editingMetadataItems() const { return editingMetadataItems_; }
    int tagLimit() const { return tagLimit_; }
    bool hasAutoExpandingNotes() const { return hasAutoExpandingNotes_; }
    bool shouldShowFullProjectPath() const { return shouldShowFullProjectPath_; }
    double spaceBetweenTitleAndMetadata() const { return 10.0; }
    bool isInForecastIncludingCalendarEvents() const { return isInForecastIncludingCalendarEvents_; }
    const QSet<QString>& projectRequiredObserverKeyPaths() const { return projectRequiredObserverKeyPaths_; }
    const QSet<QString>& actionRequiredObserverKeyPaths() const { return actionRequiredObserverKeyPaths_; }
    QStringList fluidVisibleFieldKeyPaths() { return fluidLayout().fieldKeyPaths; }
    QStringList fluidEditingFieldKeyPaths() { return fluidLayout().editingFieldKeyPaths; }
    QStringList columnFieldKeyPaths() { return columnLayout().fieldKeyPaths; }
    QVariantList minimumColumnWidths() { return columnLayout().minimumColumnWidths; }
    double minimumTitleWidth() { return columnLayout().minimumTitleWidth; }
    double minimumMetadataColumnsWidth() { return columnLayout().minimumMetadataColumnsWidth; }
    // The title width first, then one per column (see columnWidths).
    QVariantList columnsWidthsForAvailableWidth(double availableWidth, double relativeIndent);
    // Only a defer or due column (index 0 is the title).
    bool highlightUsingTextSizeAtIndex(int index);

    // Computed on first use and kept.
    const FluidLayout& fluidLayout();
    const ColumnLayout& columnLayout();
    const ForecastEventSimilarMetadataItems& forecastEventSimilarMetadataItems();

    // What a fluid row of the task shows, in order, with the texts of its
    // items: the fluid items that have a value (while the row is edited,
    // every editing item, an empty one with its no-value text). The flag and
    // the note have controls of their own; the repeat item has no text.
    struct ItemText {
        Item item = Item::Project;
        QString text;
        bool operator==(const ItemText&) const = default;
    };
    std::vector<ItemText> fluidItemTextsForTask(const VLMTask* task, bool editing);
    // The text of one item of the task (a null string: no value).
    QString textForItem(const VLMTask* task, Item item) const;

    // Ends every observation: the layout notifications and the tip relay,
    // with its pending retry.
    void invalidate();
    bool isRelayingRowLayoutTip() const { return tipObservation_.isActive() || tipRetry_.isPending(); }

    // ---- the column arithmetic ----
    // The title width for an available width A and a relative indent I,
    // then each column's. Columns stretch in proportion to their minimum
    // widths up to their maximum (the excess goes to the title); below the
    // minimum total width every column keeps its minimum.
    static QVariantList columnWidths(const ColumnLayout& layout, double availableWidth, double relativeIndent);

    // ---- class-level ----
    // The union of the observed key paths of every item, for project rows and for task rows.
    static QSet<QString> projectObserverKeyPaths();
    static QSet<QString> actionObserverKeyPaths();
    // Every item's column widths, by raw value, for the database's caches,
    // the current width scale and a time-span item (a date column measured
    // with the forecast's event texts). Without caches they are measured for
    // the one request.
    static std::vector<ColumnBounds> columnBoundsTable(VLMEditingContext* editingContext,
                                                                 std::optional<Item> timeSpanItem);
    // How many column bounds tables are kept (bounded), for tests.
    static int cachedColumnBoundsTableCount();
    // How many tables were measured since the process started (tests).
    static int columnBoundsMeasurementCount();
    // What a locale change does (the application's locale events call it).
    static void currentLocaleDidChange();
    // The minimum width of a date column: sample dates in every date
    // formatter of the database (defer, due, completion and planned), the
    // no-value texts, and with `includeEventTimeSpans` the forecast's event
    // texts, measured in the metadata font, each with room for the repeat
    // icon, plus the highlight padding and the space between columns.
    static double minimumDateColumnWidth(VLMEditingContext* editingContext, bool includeEventTimeSpans);

    // ---- fixed texts and pictures ----
    static QString deferNoValueDisplayString();
    static QString dueNoValueDisplayString();
    static QString completionDateNoValueDisplayString();
    static QString projectPlaceholderString();
    static QString tagsPlaceholderString();
    // "project.undefined", "project.parallel", "project.sequential",
    // "project.single.action" for -1, 0, 1, 2; any other type is a programming
    // error (logged NOTREACHED; the undefined name).
    static QString resourceNameForParentType(int projectType);
    static QImage platformImageForResourceName(const QString& name);
    static QImage parentTypeAttributeUndefinedPlatformIcon();
    // By VLMStatus… string; any other is a programming error ("Unexpected
    // project status", NOTREACHED; the default icon).
    static QImage platformImageForProjectStatus(const QString& status);
    static QString projectStatusDefaultSystemImageName();
    static QImage projectStatusAttributeDefaultPlatformIcon();
    static QImage flaggedAttributePlatformIcon();
    static QImage flaggedFilledAttributePlatformIcon();
    static QImage emptyNotePlatformIcon();
    static QImage textWithAttachmentNotePlatformIcon();
    static QImage textOnlyNotePlatformIcon();
    static QImage notificationAttributePlatformIcon();
    static QImage repeatAttributePlatformIcon();
    // The icon of an item's field (the icon text fields' fronts).
    static QImage platformIconForItem(Item item);
    static QString iconNameForItem(Item item);
    // The tint of an application area (the flag control asks for Flagged's).
    static QColor tintColorForAppAreaIdentifier(const VLMAppAreaIdentifier& area);

private:
    void build(const VLIDisplayViewOptions& options, bool isProjectHierarchy);
    void observe(const QString& perspectiveIdentifier);
    void relayRowLayoutTip(const std::set<Item>& editableItems);
    void retryRowLayoutTip();

    std::shared_ptr<VLIDisplayViewOptionsSource> options_;
    bool usesColumnarLayout_ = false;
    std::vector<Item> visibleMetadataItems_;
    std::vector<Item> editingMetadataItems_;
    QSet<QString> projectRequiredObserverKeyPaths_;
    QSet<QString> actionRequiredObserverKeyPaths_;
    int tagLimit_ = 0;
    bool hasAutoExpandingNotes_ = false;
    bool shouldShowFullProjectPath_ = false;
    VLMEditingContext* editingContext_ = nullptr;
    bool isInForecastIncludingCalendarEvents_ = false;
    VLPreference* forecastTimelinePreference_ = nullptr;
    std::vector<platform::ObservationToken> cancellables_;
    std::optional<ForecastEventSimilarMetadataItems> forecastItems_;
    std::optional<FluidLayout> fluidLayout_;
    std::optional<ColumnLayout> columnLayout_;

    std::function<QWidget*()> windowGetter_;
    platform::ObservationToken tipObservation_;
    platform::DelayedPerform tipRetry_;
    std::optional<std::set<Item>> pendingRowLayoutTipVisibilityInfo_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velloc
