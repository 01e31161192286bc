/*
 * Maps stored sort identifiers to key paths and directions, and compares objects by them. One
 * table in descriptorsForIdentifier feeds both factories: VLMMakeSortDescription creates a fresh
 * option for a content tree, while VLMAvailableSortingOptions builds a fixed menu list once. Both
 * give options whose compare() walks the descriptors until one tells the two objects apart. The
 * table and the titles are separate lists and have to be kept in step.
 */
#include "VellocModel/Trees/VLMSortingOptions.h"

#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"
#include "VellocModel/VLMTr.h"

#include <memory>

namespace {

QVariant valueOf(const platform::KeyValueObservable* object, const QString& keyPath)
{
    // Database objects are read through the predicate code, others through plain key paths. A null
    // object gives an invalid value, which compare() treats as missing.
    if (auto* tdo = dynamic_cast<const TDOObject*>(object))
        return TDOPredicateValueForKeyPath(tdo, keyPath);
    return object ? object->valueForKeyPath(keyPath) : QVariant();
}

bool isNil(const QVariant& value)
{
    // An empty but non-null string is still a value, so an object with an empty name is not
    // grouped with those that have none.
    return !value.isValid() || value.isNull();
}

bool isText(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QString;
}

// The key path and direction of each identifier's order.
std::vector<TDOSortDescriptor> descriptorsForIdentifier(const QString& identifier, bool* known)
{
    struct Row {
        const char* identifier;
        QString keyPath;
        bool ascending;
    };
    // Dates ahead soonest first; dates behind newest first.
    static const Row rows[] = {
        {"name", VLMNamedObjectName, true},
        {"dueDate", VLMTaskEffectiveDateDue, true},
        {"deferDate", VLMTaskEffectiveDateToStart, true},
        {"plannedDate", VLMTaskEffectiveDatePlanned, true},
        {"completionDate", VLMTaskEffectiveDateCompleted, false},
        {"addedDate", VLMDatedObjectDateAdded, false},
        {"modifiedDate", VLMDatedObjectDateModified, false},
        {"flagged", VLMTaskEffectiveFlagged, false},
        {"estimate", VLMTaskEstimatedMinutes, true},
        {"nextReviewDate", VLMTaskProjectInfo + QLatin1Char('.') + VLMProjectInfoNextReviewDate, true},
    };
    *known = true;
    // The manual order and an unknown identifier both return an empty list; only the flag tells
    // them apart, and VLMMakeSortDescription relies on it.
    if (identifier == VLMSortIdentifierManual)
        return {};
    for (const Row& row : rows)
        if (identifier == QLatin1String(row.identifier))
            return {{row.keyPath, row.ascending}};
    *known = false;
    return {};
}

QString sortDescriptionTitle(const QString& identifier)
{
    if (identifier == VLMSortIdentifierManual) return VLMTr::tr("Outline Order");
    if (identifier == QLatin1String("name")) return VLMTr::tr("Name");
    if (identifier == QLatin1String("dueDate")) return VLMTr::tr("Due Date");
    if (identifier == QLatin1String("deferDate")) return VLMTr::tr("Defer Date");
    if (identifier == QLatin1String("plannedDate")) return VLMTr::tr("Planned Date");
    if (identifier == QLatin1String("completionDate")) return VLMTr::tr("Completion Date");
    if (identifier == QLatin1String("addedDate")) return VLMTr::tr("Date Added");
    if (identifier == QLatin1String("modifiedDate")) return VLMTr::tr("Date Changed");
    if (identifier == QLatin1String("flagged")) return VLMTr::tr("Flagged First");
    if (identifier == QLatin1String("estimate")) return VLMTr::tr("Duration");
    if (identifier == QLatin1String("nextReviewDate")) return VLMTr::tr("Next Review");
    // Each identifier in the table has a title above. One added only to the table would give a
    // sort description with an empty title.
    return {};
}

} // namespace

QVariant VLMTreeDescription::valueForKey(const QString& key) const
{
    if (key == VLMTreeDescriptionIdentifierKey)
        return identifier_;
    if (key == VLMTreeDescriptionTitleKey)
        return title_;
    // Other keys give an invalid value and are not passed on to the base class.
    return {};
}

int VLMSortingOption::compare(const platform::KeyValueObservable* a, const platform::KeyValueObservable* b) const
{
    for (const TDOSortDescriptor& descriptor : descriptors_) {
        const QVariant x = valueOf(a, descriptor.keyPath);
        const QVariant y = valueOf(b, descriptor.keyPath);
        const bool nx = isNil(x), ny = isNil(y);
        if (nx || ny) {
            // Returns before the direction is applied, which is why missing values end up last in
            // descending orders too. Estimates of 30, none and 10 sort as 10, 30, none.
            if (nx != ny)
                return nx ? 1 : -1; // the one without a value goes last
            // Neither has a value, so this key says nothing and the next descriptor decides.
            continue;
        }
        int c = 0;
        if (isText(x) && isText(y)) {
            // Ignoring case puts "apple" before "Banana", which a plain comparison would reverse.
            // Texts that differ only in case, such as "alpha" and "Alpha", are left to the
            // locale's order, so they need not tie.
            c = QString::compare(x.toString(), y.toString(), Qt::CaseInsensitive);
            if (c == 0)
                c = QString::localeAwareCompare(x.toString(), y.toString());
        } else {
            c = TDOCompareValues(x, y);
        }
        if (c != 0)
            return descriptor.ascending ? (c < 0 ? -1 : 1) : (c < 0 ? 1 : -1);
    }
    // No descriptor found a difference. The manual option has no descriptors and always ends here,
    // so the stable sort() leaves the order as it was.
    return 0;
}

std::unique_ptr<VLMSortingOption> VLMMakeSortDescription(const QString& identifier)
{
    bool known = false;
    std::vector<TDOSortDescriptor> descriptors = descriptorsForIdentifier(identifier, &known);
    // Without this test an unknown identifier would pass for the manual order.
    if (!known)
        return nullptr;
    return std::make_unique<VLMSortingOption>(identifier, sortDescriptionTitle(identifier), std::move(descriptors));
}

const std::vector<const VLMSortingOption*>& VLMAvailableSortingOptions()
{
    // The options live as long as the process; the list hands out their addresses.
    static std::vector<std::unique_ptr<const VLMSortingOption>> storage;
    // The initializer runs once, on the first call, so the titles keep the translation in force at
    // that time. As storage grows it moves the owning pointers, not the options, and the addresses
    // already handed to the list stay valid.
    static const std::vector<const VLMSortingOption*> options = [] {
        std::vector<const VLMSortingOption*> out;
        auto add = [&](const char* identifier, const QString& title) {
            bool known = false;
            const QString id = QString::fromLatin1(identifier);
            // The flag is not looked at here, so each identifier added below must also be in the
            // table; otherwise its option would have no descriptors and sort nothing.
            storage.push_back(std::make_unique<const VLMSortingOption>(id, title, descriptorsForIdentifier(id, &known)));
            out.push_back(storage.back().get());
        };
        add("name", VLMTr::tr("By Name"));
        add("dueDate", VLMTr::tr("By Due Date"));
        add("deferDate", VLMTr::tr("By Defer Date"));
        add("plannedDate", VLMTr::tr("By Planned Date"));
        add("flagged", VLMTr::tr("Flagged First"));
        add("estimate", VLMTr::tr("By Duration"));
        add("addedDate", VLMTr::tr("By Date Added"));
        return out;
    }();
    return options;
}
