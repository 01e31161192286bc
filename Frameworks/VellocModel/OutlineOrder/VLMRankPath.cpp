// Rank paths and the outline order they give.
#include "VellocModel/OutlineOrder/VLMRankPath.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <numeric>

namespace {

// Gives objects a path of ranks from the top of their area down to themselves, and compares and
// sorts objects by these paths. Each step of a path pairs a rank with an identifier, so siblings
// of equal rank still have a fixed order. Paths are gathered by walking up through the parents and
// then reversed, with a project's folders placed before its root action. Sorting computes the
// paths once for all objects and then orders them with the same comparison that the comparators
// use.
VLMRankPathComponent componentOf(const VLMNamedObject* o)
{
    return {o->rank(), o->persistentIdentifier()};
}

// Appends the folder path (top first) of `folder`.
void appendFolders(const VLMFolder* folder, std::vector<VLMRankPathComponent>& out)
{
    // The walk meets the innermost folder first, hence the reversed copy. A null folder adds
    // nothing, as for a project at the top of the library.
    std::vector<VLMRankPathComponent> up;
    for (; folder; folder = folder->parent())
        up.push_back(componentOf(folder));
    out.insert(out.end(), up.rbegin(), up.rend());
}

VLMRankPath pathOfTask(const VLMTask* task)
{
    std::vector<VLMRankPathComponent> up; // the action first
    const VLMTask* top = task;
    // An action of rank 7 in a project of rank 3 inside a folder of rank 1 gathers 7, 3, and the
    // folder part then puts 1 in front: the path is 1, 3, 7 in the library. If no root action of a
    // project is met, the walk ends at the topmost action and the path belongs to the inbox.
    for (const VLMTask* t = task; t; t = t->parent()) {
        up.push_back(componentOf(t));
        top = t;
        if (t->projectInfo())
            break; // a project's root action: its folders come next
    }
    std::vector<VLMRankPathComponent> out;
    if (VLMProjectInfo* info = top->projectInfo()) {
        appendFolders(info->folder(), out);
        out.insert(out.end(), up.rbegin(), up.rend());
        return {VLMRankPath::Library, std::move(out)};
    }
    out.assign(up.rbegin(), up.rend());
    return {VLMRankPath::Inbox, std::move(out)};
}

} // namespace

QVariantList VLMRankPath::propertyListRepresentation() const
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(components_.size()));
    // Only ranks are written, so siblings of equal rank cannot be told apart in this form.
    for (const VLMRankPathComponent& c : components_)
        list.append(QVariant::fromValue(c.rank));
    return list;
}

VLMRankPath VLMRankPathOfObject(const TDOObject* object)
{
    if (!object || object->hasBeenDeletedOrInvalidated())
        return {};
    if (isTask(object))
        return pathOfTask(static_cast<const VLMTask*>(object));
    if (object->entityName() == VLMProjectInfoEntityName) {
        const auto* info = static_cast<const VLMProjectInfo*>(object);
        // Project information takes the path of its root action, so both compare as equal by path.
        return info->task() ? pathOfTask(info->task()) : VLMRankPath();
    }
    if (isFolder(object)) {
        std::vector<VLMRankPathComponent> out;
        appendFolders(static_cast<const VLMFolder*>(object), out);
        return {VLMRankPath::Library, std::move(out)};
    }
    if (isContext(object)) {
        std::vector<VLMRankPathComponent> up;
        for (const auto* t = static_cast<const VLMContext*>(object); t; t = t->parent())
            up.push_back(componentOf(t));
        return {VLMRankPath::Tags, {up.rbegin(), up.rend()}};
    }
    return {};
}

int VLMCompareRankPaths(const VLMRankPath& a, const VLMRankPath& b, unsigned options)
{
    // Areas are compared before any rank, because ranks from different areas say nothing about
    // each other.
    if (a.area() != b.area())
        return a.area() < b.area() ? -1 : 1;
    const auto& ca = a.components();
    const auto& cb = b.components();
    const size_t n = std::min(ca.size(), cb.size());
    for (size_t i = 0; i < n; ++i) {
        if (ca[i].rank != cb[i].rank)
            return ca[i].rank < cb[i].rank ? -1 : 1;
        // The identifier has to decide at this level, before going deeper. Otherwise the contents
        // of two containers with equal rank would be interleaved by their own ranks.
        if (ca[i].identifier != cb[i].identifier)
            return ca[i].identifier < cb[i].identifier ? -1 : 1;
    }
    if (ca.size() == cb.size())
        return 0;
    // One contains the other.
    const bool aIsContainer = ca.size() < cb.size();
    const bool containersFirst = options & VLMRankPathSortingContainersFirst;
    // With a = 1 and b = 1, 3, a is the container: it comes first (-1) when containersFirst is set
    // and last (1) when it is not. With the two swapped, the signs swap too.
    return aIsContainer == containersFirst ? -1 : 1;
}

// To be applied in order: the second comparator matters only where the first gives 0, as for
// project information and its root action. Both accept null objects.
std::vector<VLMObjectComparator> VLMNamedObjectAscendingRankPathSortDescriptors()
{
    return {
        [](const TDOObject* a, const TDOObject* b) {
            return VLMCompareRankPaths(VLMRankPathOfObject(a), VLMRankPathOfObject(b), VLMRankPathSortingContainersFirst);
        },
        [](const TDOObject* a, const TDOObject* b) {
            const QString ia = a ? a->persistentIdentifier() : QString(), ib = b ? b->persistentIdentifier() : QString();
            return ia < ib ? -1 : (ib < ia ? 1 : 0);
        },
    };
}

std::vector<TDOObject*> VLMSortedByRankPath(const std::vector<TDOObject*>& objects, unsigned options)
{
    std::vector<VLMRankPath> paths;
    paths.reserve(objects.size());
    for (const TDOObject* o : objects)
        paths.push_back(VLMRankPathOfObject(o));
    // Indexes are sorted in place of the objects, so each path is built once and stays matched to
    // its object by position.
    std::vector<size_t> order(objects.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The given order survives only where both the paths and the identifiers are equal.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const int c = VLMCompareRankPaths(paths[x], paths[y], options);
        if (c != 0)
            return c < 0;
        // A project's information and its root action have the same path: keep
        // their order as given; otherwise the identifier decides.
        const QString ix = objects[x] ? objects[x]->persistentIdentifier() : QString();
        const QString iy = objects[y] ? objects[y]->persistentIdentifier() : QString();
        return ix < iy;
    });
    std::vector<TDOObject*> out;
    out.reserve(objects.size());
    for (size_t i : order)
        out.push_back(objects[i]);
    return out;
}
