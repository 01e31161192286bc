#pragma once
// A request for the objects of one entity that a predicate accepts, in an
// order: run by TDOEditingContext::executeFetchRequest over the objects the
// context holds (every object is in memory; no store is asked).

#include "VellocModel/TesselDataObjects/TDOPredicate.h"

#include <QString>
#include <QVariant>
#include <vector>

class TDOObject;

struct TDOSortDescriptor {
    QString keyPath;
    bool ascending = true;
};

struct TDOFetchRequest {
    QString entityName;
    TDOPredicatePtr predicate;                      // none = every object
    std::vector<TDOSortDescriptor> sortDescriptors; // none = no particular order
    QString reason;                                 // for logs ("All flattened tasks")
};

// The order of two values of one key: negative, zero or positive. Nil comes
// before every value; numbers (booleans among them), texts, dates and objects
// (by persistent identifier) compare among their kind; values of different
// kinds compare by kind, so any list sorts the same way every time.
int TDOCompareValues(const QVariant& a, const QVariant& b);

// Sorts by each descriptor in turn, then by persistent identifier, so objects
// with equal keys keep one order. Each key is read once per object.
void TDOSortObjects(std::vector<TDOObject*>& objects, const std::vector<TDOSortDescriptor>& descriptors);
