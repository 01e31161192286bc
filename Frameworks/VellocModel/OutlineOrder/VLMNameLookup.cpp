// Lookups by hierarchical name.
#include "VellocModel/OutlineOrder/VLMNameLookup.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QStringList>

namespace {

// Components of a name, leaf first; a name holding a colon counts as several,
// as it would when written out and read back.
void appendComponents(const QString& name, QStringList& leafFirst)
{
    // “Work : Phone” splits into “Work ” and “ Phone” and is appended as “Phone”, “Work”. Empty
    // parts are kept, so “A::B” gives three components and does not match “A:B”.
    const QStringList parts = name.split(QLatin1Char(':'));
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        leafFirst.append(it->trimmed());
}

QStringList queryComponents(const QString& name)
{
    QStringList leafFirst;
    appendComponents(name, leafFirst);
    return leafFirst;
}

enum class Match { None, Tail, Whole };

// Both lists run leaf first, so comparing from index 0 aligns the ends of the names. The query
// “Phone” against “Work : Phone” is a Tail, “Work : Phone” is Whole, and “Work” is None because it
// is compared with “Phone”. The size test also keeps object[i] within range.
Match matchOf(const QStringList& query, const QStringList& object, Qt::CaseSensitivity cs)
{
    if (query.size() > object.size())
        return Match::None;
    for (qsizetype i = 0; i < query.size(); ++i)
        if (query[i].compare(object[i], cs) != 0)
            return Match::None;
    return query.size() == object.size() ? Match::Whole : Match::Tail;
}

// Objects are cast to T on the strength of the entity name alone, so entityName has to be the
// entity of T. `components` must return the object's names leaf first, in the form matchOf
// expects.
template <typename T, typename Components>
T* lookup(const VLMEditingContext* context, const QString& entityName, const QString& name, unsigned options,
          Components components)
{
    const QStringList query = queryComponents(name);
    // A blank name would otherwise become one empty component and match objects with an empty
    // name.
    if (!context || name.trimmed().isEmpty())
        return nullptr;
    const Qt::CaseSensitivity cs = options & VLMHierarchicalNameLookupCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::vector<TDOObject*> whole, tail;
    for (TDOObject* o : context->registeredObjects(entityName)) {
        if (o->hasBeenDeletedOrInvalidated())
            continue;
        switch (matchOf(query, components(static_cast<T*>(o)), cs)) {
        case Match::Whole: whole.push_back(o); break;
        case Match::Tail: tail.push_back(o); break;
        case Match::None: break;
        }
    }
    // Tail matches count only when no whole name matched and the caller allows them. The
    // uniqueness test then looks at the chosen list alone: one whole match beside three tails is
    // still unique.
    std::vector<TDOObject*>& found = !whole.empty() || (options & VLMHierarchicalNameLookupWholeName) ? whole : tail;
    if (found.empty() || (found.size() > 1 && (options & VLMHierarchicalNameLookupUnique)))
        return nullptr;
    // Registered objects are not taken to be in outline order, so several matches are sorted
    // before the first is returned.
    if (found.size() > 1)
        found = VLMSortedByRankPath(found, VLMRankPathSortingContainersFirst);
    return static_cast<T*>(found.front());
}

} // namespace

VLMProjectInfo* VLMProjectWithHierarchicalName(const VLMEditingContext* context, const QString& name, unsigned options)
{
    return lookup<VLMProjectInfo>(context, VLMProjectInfoEntityName, name, options, [](const VLMProjectInfo* p) {
        QStringList leafFirst;
        if (p->task())
            appendComponents(p->task()->name(), leafFirst);
        // Folders are walked from the innermost outwards, which continues the leaf-first order
        // after the project's own name.
        for (const VLMFolder* f = p->folder(); f; f = f->parent())
            appendComponents(f->name(), leafFirst);
        return leafFirst;
    });
}

VLMContext* VLMTagWithHierarchicalName(const VLMEditingContext* context, const QString& name, unsigned options)
{
    return lookup<VLMContext>(context, VLMContextEntityName, name, options, [](const VLMContext* tag) {
        QStringList leafFirst;
        for (const VLMContext* t = tag; t; t = t->parent())
            appendComponents(t->name(), leafFirst);
        return leafFirst;
    });
}

VLMProjectInfo* VLMProjectWithHierarchicalName(const VLMXMLDataStore* store, const QString& name, unsigned options)
{
    // A null store passes on a null context, for which the lookup finds nothing.
    return VLMProjectWithHierarchicalName(store ? store->editingContext() : nullptr, name, options);
}

VLMContext* VLMTagWithHierarchicalName(const VLMXMLDataStore* store, const QString& name, unsigned options)
{
    return VLMTagWithHierarchicalName(store ? store->editingContext() : nullptr, name, options);
}
