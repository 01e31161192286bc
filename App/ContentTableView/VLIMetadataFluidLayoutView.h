#pragma once
// The container of a fluid row's metadata items (project, tags, dates,
// estimate, repetition, notifications): the items that belong to the row, in
// the order the layout manager gives, left to right, a new line whenever the
// next item would not fit. Which items belong to the row is the layout
// manager's key list (the editing list while the row is the only selected
// one); each item can take itself out and put itself back (its conditional
// visibility) through the VLIMetadataItemHost interface this view offers.
// Nothing is hidden for lack of space: items wrap.
//
// Measuring and laying out share one function (lineLayout), with the same
// clamping of items wider than the row, so the height a row is measured at is
// the height its real layout needs and a layout pass settles at once.
//
// VLIMetadataFluidLayoutViewHeightCache keeps, per outline controller, the
// metadata heights of rows that are not singly selected, each valid for a
// range of widths. The controller's key is a serial number handed out on
// first use (never an address another controller may reuse); its cache goes
// when the controller is invalidated or its layout changes, and every cache
// goes when the fonts change.
//
// Main thread only.

#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "App/ContentTableView/VLIMetadataItemHost.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "VellocModel/RowSupport/VLMOutlineMetadataItem.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class KeyValueObservable;
}

namespace velloc {

class TableCellViewDelegate;
class VLIMetadataFluidLayoutView;
class VLIMetadataItemsLayoutManager;

// The row cell, as its fluid layout view sees it.
class VLIMetadataFluidLayoutViewDelegate {
public:
    virtual ~VLIMetadataFluidLayoutViewDelegate() = default;
    virtual bool fluidLayoutIsPrototypic() const = 0;
    virtual bool fluidLayoutIsRowSinglySelected() const = 0;
    // The key of the height cache (the outline controller's); none: no caching.
    virtual std::optional<quint64> heightCacheEnvironmentKey() const = 0;
    virtual platform::KeyValueObservable* fluidLayoutRepresentedObject() const = 0;
    // The view of a model key, made on first request (none for a key the row does not show).
    virtual QWidget* fieldViewForFieldKeyPath(const QString& key) = 0;
    // The view of a key if it was made; nothing is made.
    virtual QWidget* existingFieldViewForFieldKeyPath(const QString& key) { return fieldViewForFieldKeyPath(key); }
    // The view of an item of the line, made only when the row shows the item
    // now: most rows hide most items, and a view costs its widgets and its
    // configuration. A delegate answering none for an item it hides makes
    // the view when the item is to show, then attachItemsShownSinceRelayout.
    virtual QWidget* fieldViewForShownFieldKeyPath(const QString& key) { return fieldViewForFieldKeyPath(key); }
    virtual void fluidLayoutViewDidAttachView(VLIMetadataFluidLayoutView* view, QWidget* item) = 0;
    virtual void fluidLayoutViewDidDetachView(VLIMetadataFluidLayoutView* view, QWidget* item) = 0;
    // An item's size changed and with it the height the items need (told
    // when the line is next laid out, or when a deferral of the checks ends).
    virtual void fluidLayoutViewRequiredHeightDidChange(VLIMetadataFluidLayoutView*) {}
};

// A height valid for every width of a closed range.
struct VLIHeightInWidthRange {
    double height = 0;
    double minimumWidth = 0;
    double maximumWidth = std::numeric_limits<double>::infinity();
    bool contains(double width) const { return minimumWidth <= width && width <= maximumWidth; }
    bool operator==(const VLIHeightInWidthRange&) const = default;
};

// The geometry of one line-broken run of items.
struct VLIFluidLineLayout {
    struct Placement {
        double x = 0;
        double y = 0;
        double width = 0;
    };
    std::vector<Placement> placements; // one per item, in order
    VLIHeightInWidthRange range;        // the height and the widths it holds for
};

class VLIMetadataFluidLayoutView : public QWidget, public VLIMetadataItemHost {
    Q_OBJECT
public:
    struct Metrics {
        double lineHeight = 16;
        double horizontalGap = 6;
        double verticalGap = 2;
        double lineAdvance() const { return lineHeight + verticalGap; }
    };
    // The layout constants of the current content font.
    static Metrics currentMetrics();

    // The one measure of a run of items of these widths at available width W:
    // each item is clamped to W (unless `clampToWidth` is off), joins the line
    // when it fits (x + w <= W + 0.01) and otherwise starts the next one. The
    // range says for which widths the same line breaks (so the same height) hold.
    static VLIFluidLineLayout lineLayout(const std::vector<double>& itemWidths, double availableWidth,
                                         const Metrics& metrics, bool clampToWidth = true);

    struct Configuration {
        bool isRowSinglySelected = false;
        std::vector<OutlineMetadataItem> orderedVisibleMetadataItems;
        bool operator==(const Configuration& other) const
        {
            return isRowSinglySelected == other.isRowSinglySelected
                   && orderedVisibleMetadataItems == other.orderedVisibleMetadataItems;
        }
    };

    explicit VLIMetadataFluidLayoutView(QWidget* parent = nullptr);
    ~VLIMetadataFluidLayoutView() override;

    VLIMetadataFluidLayoutViewDelegate* delegate() const { return delegate_; }
    void setDelegate(VLIMetadataFluidLayoutViewDelegate* delegate) { delegate_ = delegate; }
    const Configuration& configuration() const { return configuration_; }
    // Overrides the metrics (tests; the default follows the content font).
    void setMetrics(std::optional<Metrics> metrics);
    Metrics metrics() const;

    // The configuration for the manager and the row's selection; attaches the
    // new list's views. False (and nothing touched) when it did not change.
    bool relayoutWithLayoutManager(VLIMetadataItemsLayoutManager* manager);
    // The same with the item list given.
    bool relayoutWithItems(const std::vector<OutlineMetadataItem>& items, bool isRowSinglySelected);
    // Items of the configuration left without a view (the row hid them)
    // whose view the delegate makes now: attached as a relayout would, each
    // told to the delegate as an item that came. True when any came.
    bool attachItemsShownSinceRelayout();
    // The attached items, in the configuration's order.
    std::vector<QWidget*> attachedSubviews() const;
    // The metadata height a prototype cell reports (cached for rows that are
    // not singly selected). `configure` loads the prototype with the object
    // (false: no node found, one line is answered and nothing cached).
    double heightForObject(platform::KeyValueObservable* object, double cellWidth,
                           const std::function<bool()>& configure = {});
    // Detaches every item and returns to the default configuration.
    void reset();
    // Lays the attached items out at the current width now.
    void layoutItems();
    // The attached items' widths, as the measure and the layout read them.
    std::vector<double> attachedItemWidths() const { return itemWidths(attachedSubviews(), false); }
    // Takes the frame the row gives it and lays the items out there from
    // widths just read (attachedItemWidths), measuring no item again.
    void setFrameAndLayoutItems(const QRect& frame, const std::vector<double>& widths);
    // The height the attached items need at a width.
    VLIHeightInWidthRange derivedHeightInWidthRange(double width) const;
    // How many times the view asked for another layout pass (tests: a pass settles).
    int relayoutRequestCount() const { return relayoutRequests_; }
    // While a cell fills its fields, an item's new size only marks the line:
    // the height the items need is compared with the one before, once, when
    // the last deferral ends (filling a row's fields would otherwise measure
    // every item once per field).
    void beginDeferringHeightChecks();
    void endDeferringHeightChecks();

    // ---- VLIMetadataItemHost ----
    void updateVisibilityForKey(const QString& key, bool shouldBeVisible) override;
    void metadataItemNeedsLayout(QWidget* item) override;
    // While a cell fills its fields: the fill ends by placing the items.
    bool placesItemsBeforeDisplay() const override { return heightCheckDeferrals_ > 0; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateVisibility(QWidget* item, bool visible);
    void attach(QWidget* item);
    void attachConfiguredItem(QWidget* item);
    void detach(QWidget* item);
    std::vector<double> itemWidths(const std::vector<QWidget*>& items, bool forLayout) const;
    void setNeedsLayout();
    void placeItems(const std::vector<QWidget*>& items, const std::vector<double>& widths);

    VLIMetadataFluidLayoutViewDelegate* delegate_ = nullptr;
    bool settingFrame_ = false; // the row sets the frame and places the items itself
    Configuration configuration_;
    std::optional<Metrics> metrics_;
    // The items attached now (a subset of the configuration's, by key).
    QSet<QString> attachedKeys_;
    bool layoutPending_ = false;
    int relayoutRequests_ = 0;
    double requiredHeight_ = 0;
    int heightCheckDeferrals_ = 0;
    bool heightCheckPending_ = false;
    double heightBeforeDeferral_ = 0;
};

class VLIMetadataFluidLayoutViewHeightCache {
public:
    // The stable key of a controller (a serial number, made on first ask).
    static quint64 environmentKeyForController(const void* controller);
    // Forgets the controller's key and drops its cache (it is invalidated or
    // its layout changed).
    static void invalidateCacheForOutlineController(const void* controller);
    // A cell knows its controller as its delegate: an outline controller is
    // keyed by that address, whichever of its classes names it (the others
    // start elsewhere in the object).
    static quint64 environmentKeyForController(const TableCellViewDelegate* controller)
    {
        return environmentKeyForController(static_cast<const void*>(controller));
    }
    static void invalidateCacheForOutlineController(const TableCellViewDelegate* controller)
    {
        invalidateCacheForOutlineController(static_cast<const void*>(controller));
    }
    // Drops the entry of a cell's represented object.
    static void invalidateCacheForDelegate(const VLIMetadataFluidLayoutViewDelegate* delegate);
    // Every cache (the fonts changed).
    static void dropAllCaches();

    static std::optional<VLIHeightInWidthRange> lookup(const QString& objectIdentifier, std::optional<quint64> key, double width);
    static void store(const QString& objectIdentifier, std::optional<quint64> key, const VLIHeightInWidthRange& range);
    static void remove(const QString& objectIdentifier, std::optional<quint64> key);
    // How many entries the key's cache holds (tests); -1 without a cache.
    static int entryCount(quint64 key);
};

// An empty item of fixed width (a placeholder in a metadata line).
class VLIMetadataSpacerView : public QWidget, public VLIMetadataItem {
    Q_OBJECT
public:
    explicit VLIMetadataSpacerView(QWidget* parent = nullptr);
    const std::shared_ptr<ReactiveBooleanVariable>& isMetadataItemElided() const { return isMetadataItemElided_; }
    double fixedWidth() const { return fixedWidth_; }
    void setFixedWidth(double width);
    // "locked at %lf".
    QString metadataWidthDescription() const;
    void setMetadataItemHostView(QWidget*) override {}
    bool isHiddenRegardlessOfSpaceAvailable() const override { return false; }
    void setHiddenRegardlessOfSpaceAvailable(bool) override {}
    QSize sizeHint() const override;

private:
    std::shared_ptr<ReactiveBooleanVariable> isMetadataItemElided_;
    double fixedWidth_ = 0;
};

} // namespace velloc
