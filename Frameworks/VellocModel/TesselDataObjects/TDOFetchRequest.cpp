/*
 * Orders objects by a list of sort descriptors, comparing values of mixed types. TDOSortObjects
 * reads each object's keys first, then sorts with TDOCompareValues, which ranks values by kind and
 * compares contents only within one kind.
 */
#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"

#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"

#include <QDateTime>
#include <algorithm>

namespace {
// Kinds in the order values of different kinds sort in.
int kindOf(const QVariant& v)
{
    if (!v.isValid())
        return 0;
    if (TDOObject::objectFromVariant(v))
        return 4;
    if (TDOPredicateBooleanValue(v))
        return 1;
    switch (v.metaType().id()) {
    case QMetaType::QString: return 2;
    case QMetaType::QDateTime: return 3;
    default: return 5;
    }
}
} // namespace

int TDOCompareValues(const QVariant& a, const QVariant& b)
{
    const int ka = kindOf(a), kb = kindOf(b);
    // Different kinds never compare by content: nil (0) precedes a string (2), so nil comes first
    // ascending and last descending.
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case 1: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        const int c = QString::compare(a.toString(), b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 3: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 4: {
        const int c = QString::compare(TDOObject::objectFromVariant(a)->persistentIdentifier(),
                                       TDOObject::objectFromVariant(b)->persistentIdentifier());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Two nils, or two values of kind 5, tie here, leaving the decision to the next descriptor.
    default:
        return 0;
    }
}

void TDOSortObjects(std::vector<TDOObject*>& objects, const std::vector<TDOSortDescriptor>& descriptors)
{
    // Keys are read once per object, so the comparator, which runs many times, walks no key paths.
    struct Keyed {
        TDOObject* object;
        std::vector<QVariant> keys;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(objects.size());
    for (TDOObject* o : objects) {
        Keyed k{o, {}};
        k.keys.reserve(descriptors.size());
        for (const TDOSortDescriptor& d : descriptors)
            k.keys.push_back(TDOPredicateValueForKeyPath(o, d.keyPath));
        keyed.push_back(std::move(k));
    }
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& x, const Keyed& y) {
        for (size_t i = 0; i < descriptors.size(); ++i) {
            const int c = TDOCompareValues(x.keys[i], y.keys[i]);
            if (c != 0)
                return descriptors[i].ascending ? c < 0 : c > 0;
        }
        // std::sort is not stable, so full ties fall back to the identifier, ascending even under
        // descending descriptors. Without descriptors this alone sets the order.
        return x.object->persistentIdentifier() < y.object->persistentIdentifier();
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        objects[i] = keyed[i].object;
}
