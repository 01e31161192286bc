/*
 * Turns a stored property list, laid over a perspective's defaults, into display options, and
 * tells observers when they change. Reading is strict about types, and its result ends in
 * normalizeItemOrder, so equal layouts compare equal. A setting's source reads once when it is
 * built, then on each change reads again, stores the result and publishes it. publish compares
 * with the options last told and stays silent when they match. The observer list is held by a
 * shared pointer, so a token may outlive its source.
 */
#include "App/ContentTableView/VLIDisplayViewOptions.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <QVariantList>
#include <algorithm>

namespace velloc {

namespace {

using Item = OutlineMetadataItem;

// These strings are the stored form. Renaming one makes values already saved under it read as
// missing, and the defaults take over.
const QString UsesColumnarLayoutKey = QStringLiteral("usesColumnarLayout");
const QString OmitsProjectKey = QStringLiteral("omitsProjectMetadataItemWhenRedundant");
const QString ExplicitlyCustomizedKey = QStringLiteral("isExplicitlyCustomizedLayout");
const QString ItemOrderKey = QStringLiteral("nonEditingItemOrder");
const QString ItemKey = QStringLiteral("item");
const QString ShownKey = QStringLiteral("shown");
const QString EditableItemsKey = QStringLiteral("editableItems");
const QString TagLimitKey = QStringLiteral("tagLimit");
const QString AutoExpandingNotesKey = QStringLiteral("hasAutoExpandingNotes");
const QString FullProjectPathKey = QStringLiteral("showFullProjectPath");

VLIDisplayViewOptions generalDefaults()
{
    VLIDisplayViewOptions options;
    // The dates read left to right in the order they come up in a day's work.
    const std::pair<Item, bool> order[] = {
        {Item::Project, true},         {Item::Tags, true},         {Item::Defer, true},
        {Item::Planned, false},        {Item::Due, true},          {Item::EstimatedDuration, false},
        {Item::Repeat, true},          {Item::Notifications, true}, {Item::Completed, true},
        {Item::Flagged, true},         {Item::Note, true},
    };
    for (const auto& [item, shown] : order)
        options.nonEditingItemOrder.push_back({item, shown});
    // Being editable is separate from being shown: Planned and EstimatedDuration start hidden yet
    // are offered while editing, and Completed starts shown yet is not offered.
    options.editableItems = {Item::Project,           Item::Tags,   Item::Defer,         Item::Planned, Item::Due,
                             Item::EstimatedDuration, Item::Repeat, Item::Notifications, Item::Flagged, Item::Note};
    return options;
}

// The type must be exactly boolean. QVariant would also convert a number 1 or the text "true", but
// here both give the fallback.
bool readBool(const QVariantMap& map, const QString& key, bool fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->typeId() != QMetaType::Bool)
        return fallback;
    return it->toBool();
}

std::optional<Item> readItem(const QVariant& value)
{
    bool ok = false;
    const int raw = value.toInt(&ok);
    // toInt also succeeds for booleans and numeric text (true becomes 1, "3" becomes 3), so those
    // types are turned away explicitly.
    if (!ok || value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::QString)
        return std::nullopt;
    return OutlineMetadataItemFromRawValue(raw);
}

} // namespace

VLIDisplayViewOptions VLIDisplayViewOptions::builtInDefaults(const QString& perspectiveIdentifier)
{
    VLIDisplayViewOptions options = generalDefaults();
    if (perspectiveIdentifier == VLMSidebarTabIdentifierInbox) {
        // Inbox items have no project yet and are rarely completed in place.
        options.setShown(Item::Completed, false);
    } else if (perspectiveIdentifier == VLMSidebarTabIdentifierFlaggedItems) {
        // Every row there is flagged.
        options.setShown(Item::Flagged, false);
    } else if (perspectiveIdentifier == VLMSidebarTabIdentifierTags) {
        options.showFullProjectPath = true;
    } else if (perspectiveIdentifier == VLMSidebarTabIdentifierForecast) {
        options.setShown(Item::Planned, true);
    }
    return options;
}

VLIDisplayViewOptions VLIDisplayViewOptions::quickEntryDefaults()
{
    VLIDisplayViewOptions options = generalDefaults();
    options.setShown(Item::Completed, false);
    options.omitsProjectMetadataItemWhenRedundant = false;
    return options;
}

// Changes an entry already in the order and never adds one: an item missing from the order stays
// missing.
void VLIDisplayViewOptions::setShown(OutlineMetadataItem item, bool shown)
{
    for (VLICustomMetadataItemState& state : nonEditingItemOrder)
        if (state.item == item)
            state.shown = shown;
}

// The first entry of a repeated item wins. Example: Due shown, Tags hidden, Due hidden becomes Due
// shown, Tags hidden, then all other items hidden. Running it again changes nothing.
void VLIDisplayViewOptions::normalizeItemOrder()
{
    std::vector<VLICustomMetadataItemState> order;
    std::set<Item> seen;
    for (const VLICustomMetadataItemState& state : nonEditingItemOrder)
        if (seen.insert(state.item).second)
            order.push_back(state);
    for (Item item : OutlineMetadataItemAllCases())
        if (!seen.contains(item))
            order.push_back({item, false});
    nonEditingItemOrder = std::move(order);
}

VLIDisplayViewOptions VLIDisplayViewOptions::fromPropertyList(const QVariant& propertyList, const VLIDisplayViewOptions& defaults)
{
    VLIDisplayViewOptions options = defaults;
    // An unset setting arrives as an invalid QVariant and leaves here with the defaults, their
    // order normalized.
    if (propertyList.typeId() != QMetaType::QVariantMap) {
        options.normalizeItemOrder();
        return options;
    }
    const QVariantMap map = propertyList.toMap();
    options.usesColumnarLayout = readBool(map, UsesColumnarLayoutKey, defaults.usesColumnarLayout);
    options.omitsProjectMetadataItemWhenRedundant =
        readBool(map, OmitsProjectKey, defaults.omitsProjectMetadataItemWhenRedundant);
    options.isExplicitlyCustomizedLayout = readBool(map, ExplicitlyCustomizedKey, defaults.isExplicitlyCustomizedLayout);
    options.hasAutoExpandingNotes = readBool(map, AutoExpandingNotesKey, defaults.hasAutoExpandingNotes);
    options.showFullProjectPath = readBool(map, FullProjectPathKey, defaults.showFullProjectPath);
    if (const auto it = map.constFind(TagLimitKey); it != map.constEnd()) {
        bool ok = false;
        const int limit = it->toInt(&ok);
        // -3 is stored as 0, while the text "5" or a boolean leaves the default limit.
        if (ok && it->typeId() != QMetaType::Bool && it->typeId() != QMetaType::QString)
            options.tagLimit = std::max(0, limit);
    }
    // A stored order replaces the default one whole; the two are not merged. A list holding just
    // Due as shown therefore hides every other item, even those the defaults show, and an empty
    // list hides them all.
    if (const auto it = map.constFind(ItemOrderKey); it != map.constEnd() && it->typeId() == QMetaType::QVariantList) {
        std::vector<VLICustomMetadataItemState> order;
        for (const QVariant& entry : it->toList()) {
            // An entry that is not a dictionary becomes an empty map, has no item and is skipped.
            // An entry without a "shown" flag counts as hidden.
            const QVariantMap state = entry.toMap();
            if (const std::optional<Item> item = readItem(state.value(ItemKey)))
                order.push_back({*item, readBool(state, ShownKey, false)});
        }
        options.nonEditingItemOrder = std::move(order);
    }
    if (const auto it = map.constFind(EditableItemsKey); it != map.constEnd() && it->typeId() == QMetaType::QVariantList) {
        // An empty stored list is honoured and makes no item editable. The default set stays only
        // when the key is missing or is not a list.
        options.editableItems.clear();
        for (const QVariant& entry : it->toList())
            if (const std::optional<Item> item = readItem(entry))
                options.editableItems.insert(*item);
    }
    options.normalizeItemOrder();
    return options;
}

// Writes the types fromPropertyList insists on: real booleans, and items as integers. Options with
// a normalized order and a tag limit of 0 or more read back equal.
QVariantMap VLIDisplayViewOptions::propertyList() const
{
    QVariantList order;
    for (const VLICustomMetadataItemState& state : nonEditingItemOrder)
        order.append(QVariantMap{{ItemKey, int(state.item)}, {ShownKey, state.shown}});
    QVariantList editable;
    for (Item item : editableItems)
        editable.append(int(item));
    return {
        {UsesColumnarLayoutKey, usesColumnarLayout},
        {OmitsProjectKey, omitsProjectMetadataItemWhenRedundant},
        {ExplicitlyCustomizedKey, isExplicitlyCustomizedLayout},
        {ItemOrderKey, order},
        {EditableItemsKey, editable},
        {TagLimitKey, tagLimit},
        {AutoExpandingNotesKey, hasAutoExpandingNotes},
        {FullProjectPathKey, showFullProjectPath},
    };
}

// ---- sources ----

struct VLIDisplayViewOptionsSource::Observers {
    // In order of registration, which is also the order of telling.
    std::vector<std::pair<int, Observer>> list;
    // Ids are not reused, so a token can remove only its own entry.
    int nextId = 0;
    // What publish compares against; empty until the first observer is added or the first options
    // are published.
    std::optional<VLIDisplayViewOptions> lastTold;
};

VLIDisplayViewOptionsSource::VLIDisplayViewOptionsSource() : observers_(std::make_shared<Observers>()) {}

VLIDisplayViewOptionsSource::~VLIDisplayViewOptionsSource() = default;

platform::ObservationToken VLIDisplayViewOptionsSource::addChangeObserver(Observer observer)
{
    // The starting point for comparison, so that publishing unchanged options tells nobody. It is
    // taken here and not in the constructor, where the pure virtual current() cannot be called
    // yet.
    if (!observers_->lastTold)
        observers_->lastTold = current();
    const int id = observers_->nextId++;
    observers_->list.emplace_back(id, std::move(observer));
    // The token holds the list weakly: removing an observer after the source is gone does nothing.
    std::weak_ptr<Observers> weak = observers_;
    return platform::ObservationToken([weak, id] {
        if (auto observers = weak.lock())
            std::erase_if(observers->list, [id](const auto& entry) { return entry.first == id; });
    });
}

void VLIDisplayViewOptionsSource::publish(const VLIDisplayViewOptions& options)
{
    if (observers_->lastTold && *observers_->lastTold == options)
        return;
    // Recorded before anyone is told, so an observer that causes the same options to be published
    // again does not start a second round.
    observers_->lastTold = options;
    // An observer may remove itself or others while being told.
    const auto list = observers_->list;
    std::weak_ptr<Observers> weak = observers_;
    // Walks the copy, which keeps a function alive while it runs even if it removes its own entry.
    // Observers added during the round wait for the next change. The strong reference ends with
    // each pass, so if an observer destroys the source, the next lock fails and the loop stops.
    for (const auto& [id, observer] : list) {
        auto observers = weak.lock();
        if (!observers)
            return;
        const bool stillThere = std::any_of(observers->list.begin(), observers->list.end(),
                                            [id = id](const auto& entry) { return entry.first == id; });
        if (stillThere)
            observer(options);
    }
}

void VLIFixedDisplayViewOptionsSource::setOptions(const VLIDisplayViewOptions& options)
{
    options_ = options;
    options_.normalizeItemOrder();
    // options_ is already replaced here, so an observer that calls current() sees the new options.
    publish(options_);
}

// Without a context or its settings the source stays at the normalized defaults and follows
// nothing. The callback uses this; observation_ is declared last in the class, so it is destroyed
// before the options the callback writes.
VLISettingDisplayViewOptionsSource::VLISettingDisplayViewOptionsSource(VLMEditingContext* context, const QString& settingName,
                                                                       VLIDisplayViewOptions defaults)
    : defaults_(std::move(defaults))
{
    VLMSettingWrapper* settings = context ? context->settingWrapper() : nullptr;
    options_ = VLIDisplayViewOptions::fromPropertyList(settings ? settings->objectForKey(settingName) : QVariant(), defaults_);
    if (settings) {
        observation_ = std::make_unique<VLMSettingObservation>(
            settings->addObserverForSettingNamed(settingName, [this](const QVariant& value) {
                // Read over the defaults each time, not over the previous options, so a key
                // removed from the setting returns to its default.
                options_ = VLIDisplayViewOptions::fromPropertyList(value, defaults_);
                publish(options_);
            }));
    }
}

// Defined here because the header only forward-declares VLMSettingObservation, and unique_ptr
// needs the full type to delete it.
VLISettingDisplayViewOptionsSource::~VLISettingDisplayViewOptionsSource() = default;

std::shared_ptr<VLISettingDisplayViewOptionsSource> VLISettingDisplayViewOptionsSource::forPerspective(
    VLMEditingContext* context, const QString& perspectiveIdentifier)
{
    // All perspectives read the same setting and differ only in defaults. While it is unset, the
    // Inbox hides Completed and Forecast shows Planned; once it stores an item order, that order
    // applies to both.
    return std::make_shared<VLISettingDisplayViewOptionsSource>(context, VLMSettingGlobalMetadataItemState,
                                                                VLIDisplayViewOptions::builtInDefaults(perspectiveIdentifier));
}

std::shared_ptr<VLISettingDisplayViewOptionsSource> VLISettingDisplayViewOptionsSource::forQuickEntry(VLMEditingContext* context)
{
    // A setting of its own, so changing the perspectives' row layout leaves Quick Entry as it is.
    return std::make_shared<VLISettingDisplayViewOptionsSource>(context, VLMSettingQuickEntryMetadataItemState,
                                                                VLIDisplayViewOptions::quickEntryDefaults());
}

} // namespace velloc
