#pragma once
// An object's place in the outline as the ranks from the top down to it: a
// folder's parent folders, a project's folders and its root action, an
// action's project (or nothing, in the inbox) and parent actions, a tag's
// parent tags. Sorting by rank path reads like the outline from top to
// bottom: the inbox first, then the library (folders and projects share one
// order), then the tags, then anything without a place.

#include <QString>
#include <QVariantList>
#include <algorithm>
#include <functional>
#include <vector>

class TDOObject;

struct VLMRankPathComponent {
    qint64 rank = 0;
    QString identifier; // orders siblings of the same rank
    bool operator==(const VLMRankPathComponent&) const = default;
};

class VLMRankPath {
public:
    enum Area : int { Inbox = 0, Library = 1, Tags = 2, Unplaced = 3 };

    VLMRankPath() = default;
    VLMRankPath(Area area, std::vector<VLMRankPathComponent> components)
        : area_(area), components_(std::move(components)) {}

    Area area() const { return area_; }
    const std::vector<VLMRankPathComponent>& components() const { return components_; }
    bool isEmpty() const { return components_.empty(); }
    // The ranks from the top down, as a property list (numbers).
    QVariantList propertyListRepresentation() const;

    bool operator==(const VLMRankPath&) const = default;

private:
    Area area_ = Unplaced;
    std::vector<VLMRankPathComponent> components_;
};

// The object's rank path; empty for a deleted object or one without a place.
VLMRankPath VLMRankPathOfObject(const TDOObject* object);

// Options of the rank-path order.
enum VLMRankPathSortingOptions : unsigned {
    // A container before what it holds (the outline's order). Without it,
    // what a container holds comes before the container (deepest first, the
    // order to resolve contents before their containers).
    VLMRankPathSortingContainersFirst = 1u << 0,
};

// -1, 0 or 1: a before, with or after b.
int VLMCompareRankPaths(const VLMRankPath& a, const VLMRankPath& b, unsigned options);

// Comparators in the order to apply them (the first that tells decides): the
// ascending rank path, containers first, then the identifier.
using VLMObjectComparator = std::function<int(const TDOObject*, const TDOObject*)>;
std::vector<VLMObjectComparator> VLMNamedObjectAscendingRankPathSortDescriptors();

// The objects in rank-path order (each path is worked out once).
std::vector<TDOObject*> VLMSortedByRankPath(const std::vector<TDOObject*>& objects, unsigned options);

template <typename T>
std::vector<T*> VLMSortedByRankPath(const std::vector<T*>& objects, unsigned options)
{
    std::vector<TDOObject*> plain(objects.begin(), objects.end());
    std::vector<T*> out;
    out.reserve(objects.size());
    for (TDOObject* o : VLMSortedByRankPath(plain, options))
        out.push_back(static_cast<T*>(o));
    return out;
}
