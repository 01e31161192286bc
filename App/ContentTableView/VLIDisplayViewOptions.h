#pragma once
// What an outline's rows show beside their titles: the display view options of
// a perspective (columns or a fluid line, which metadata items in which order,
// which are offered while a row is edited, how many tags, notes and project
// paths) and where they come from.
//
// A source hands out the current options and tells its observers whenever
// they change. Until the content panes let a person choose per perspective,
// every outline of a database reads the database's row layout setting
// (GlobalMetadataItemState; Quick Entry: QuickEntryMetadataItemState) over
// the built-in defaults of its perspective: a setting that is unset, or a key
// of it that is missing or mistyped, leaves the default in place.
//
// The property-list form of the setting (a dictionary, every key optional):
//   "usesColumnarLayout", "omitsProjectMetadataItemWhenRedundant",
//   "isExplicitlyCustomizedLayout", "hasAutoExpandingNotes",
//   "showFullProjectPath": booleans;
//   "tagLimit": an integer (negative counts as 0);
//   "nonEditingItemOrder": an array of {"item": raw value, "shown": boolean};
//   "editableItems": an array of raw values.
// Items are OutlineMetadataItem raw values; an unknown or repeated one is
// ignored, and items the order leaves out follow it, hidden, in raw order.
//
// Main thread only.

#include "Platform/ObservationToken.h"
#include "VellocModel/RowSupport/VLMOutlineMetadataItem.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class VLMEditingContext;
class VLMSettingObservation;

namespace velloc {

struct VLICustomMetadataItemState {
    OutlineMetadataItem item = OutlineMetadataItem::Project;
    bool shown = false;
    bool operator==(const VLICustomMetadataItemState&) const = default;
};

struct VLIDisplayViewOptions {
    bool usesColumnarLayout = false;
    bool omitsProjectMetadataItemWhenRedundant = true;
    bool isExplicitlyCustomizedLayout = false;
    // Every item once, in display order, each shown or not.
    std::vector<VLICustomMetadataItemState> nonEditingItemOrder;
    std::set<OutlineMetadataItem> editableItems;
    int tagLimit = 0;
    bool hasAutoExpandingNotes = false;
    bool showFullProjectPath = false;

    bool operator==(const VLIDisplayViewOptions&) const = default;

    // The options a built-in perspective starts with (its identifier, as
    // VLMSidebarTabIdentifier… name them; any other identifier gets the
    // general defaults), and those of the Quick Entry panel.
    static VLIDisplayViewOptions builtInDefaults(const QString& perspectiveIdentifier);
    static VLIDisplayViewOptions quickEntryDefaults();

    // The options a property list stores, over `defaults` (see above).
    static VLIDisplayViewOptions fromPropertyList(const QVariant& propertyList, const VLIDisplayViewOptions& defaults);
    QVariantMap propertyList() const;

    // Sets whether an item is shown, keeping its place in the order.
    void setShown(OutlineMetadataItem item, bool shown);
    // Every item once: unknown order entries dropped, missing ones appended hidden.
    void normalizeItemOrder();
};

class VLIDisplayViewOptionsSource {
public:
    using Observer = std::function<void(const VLIDisplayViewOptions&)>;

    VLIDisplayViewOptionsSource();
    virtual ~VLIDisplayViewOptionsSource();
    virtual VLIDisplayViewOptions current() const = 0;
    // Called after each change with the new options; not for the current ones.
    [[nodiscard]] platform::ObservationToken addChangeObserver(Observer observer);

protected:
    // Tells the observers when the options differ from the last ones told.
    void publish(const VLIDisplayViewOptions& options);

private:
    struct Observers;
    std::shared_ptr<Observers> observers_;
};

// Options held in memory: what a pane chooses and what tests set.
class VLIFixedDisplayViewOptionsSource : public VLIDisplayViewOptionsSource {
public:
    explicit VLIFixedDisplayViewOptionsSource(VLIDisplayViewOptions options) : options_(std::move(options)) {}
    VLIDisplayViewOptions current() const override { return options_; }
    void setOptions(const VLIDisplayViewOptions& options);

private:
    VLIDisplayViewOptions options_;
};

// Options read from a database setting over defaults, followed as the
// setting changes (an edit, undo, a synced change).
class VLISettingDisplayViewOptionsSource : public VLIDisplayViewOptionsSource {
public:
    VLISettingDisplayViewOptionsSource(VLMEditingContext* context, const QString& settingName, VLIDisplayViewOptions defaults);
    ~VLISettingDisplayViewOptionsSource() override;
    VLIDisplayViewOptions current() const override { return options_; }

    // The source of a perspective's rows and of the Quick Entry panel's.
    static std::shared_ptr<VLISettingDisplayViewOptionsSource> forPerspective(VLMEditingContext* context,
                                                                             const QString& perspectiveIdentifier);
    static std::shared_ptr<VLISettingDisplayViewOptionsSource> forQuickEntry(VLMEditingContext* context);

private:
    VLIDisplayViewOptions defaults_;
    VLIDisplayViewOptions options_;
    std::unique_ptr<VLMSettingObservation> observation_;
};

} // namespace velloc
