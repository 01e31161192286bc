/*
 * Turns the key paths a predicate reads into an index from entity and key to the chains of steps
 * that lead from the evaluated entity to the object holding that key. The constructor does the
 * whole analysis: addPath walks a path component by component, and addKey records a key and calls
 * addPath again for the keys it follows from. Afterwards collectAffectedObjects looks up an
 * object's changed keys, and walkBack runs the chains found in reverse. The answer may hold too
 * many objects, so the live fetch evaluates them again. When a step has no way back, the index is
 * marked incomplete and cannot be relied on alone.
 */
#include "VellocModel/Fetching/VLMKeyPathDependencies.h"

#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <QVarLengthArray>
#include <functional>

// One hop of a chain. Paths are read from `from` to `to`, while `back` runs the other way. It may
// append an object twice, or one whose answer stays the same: walkBack gathers into a set, and the
// live fetch evaluates what it gets.
struct VLMKeyPathDependencies::Step {
    const TDOEntity* from = nullptr;
    const TDOEntity* to = nullptr;
    QString key;
    // The objects of `from` that reach the object of `to` through this step.
    std::function<void(TDOObject* destination, std::vector<TDOObject*>& sources)> back;
    bool treeParent = false; // a tree's parent: stands for every ancestor
};

namespace {

const TDOEntity* entityNamed(const QString& name) { return VLMModel().entityNamed(name); }

// The object and everything below it through the references `attribute` of its own entity.
void appendSubtree(TDOObject* root, int attribute, std::vector<TDOObject*>& out)
{
    // An explicit stack instead of recursion, so a deep tree does not use up the call stack. The
    // root is appended too. The references have to form a tree: visited objects are not
    // remembered, so a cycle would keep the loop running.
    std::vector<TDOObject*> stack{root};
    while (!stack.empty()) {
        TDOObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        const auto& below = o->objectsReferencing(o->entity(), attribute);
        stack.insert(stack.end(), below.begin(), below.end());
    }
}

void appendTaskSubtree(TDOObject* task, std::vector<TDOObject*>& out)
{
    if (task)
        appendSubtree(task, VLMTask::ParentIndex, out);
}

void appendTasksOfTag(TDOObject* tag, std::vector<TDOObject*>& out)
{
    // The cast relies on walkBack, which compares an object's entity with the step's `to` before
    // it calls `back`.
    for (VLMTaskToTag* link : static_cast<VLMContext*>(tag)->taskLinks())
        if (VLMTask* t = link->task())
            out.push_back(t);
}

// The relationships that are not stored references: derived keys answering
// another object, and how to get back from that object.
bool describeDerivedStep(VLMKeyPathDependencies::Step& step)
{
    // Looked up once, on the first call; from then on entities are compared by pointer.
    static const TDOEntity* const task = entityNamed(VLMTaskEntityName);
    static const TDOEntity* const info = entityNamed(VLMProjectInfoEntityName);
    static const TDOEntity* const tag = entityNamed(VLMContextEntityName);
    const QString& key = step.key;
    if (step.from == task) {
        if (key == VLMTaskProjectInfo) {
            step.to = info;
            step.back = [](TDOObject* p, std::vector<TDOObject*>& out) {
                if (VLMTask* t = static_cast<VLMProjectInfo*>(p)->task())
                    out.push_back(t);
            };
            return true;
        }
        if (key == VLMTaskContainingProjectInfo) {
            step.to = info;
            // Answers the project's own task and everything below it, since each of them may have
            // this project as its container. A project without a task gives nothing, as
            // appendTaskSubtree accepts null.
            step.back = [](TDOObject* p, std::vector<TDOObject*>& out) { appendTaskSubtree(static_cast<VLMProjectInfo*>(p)->task(), out); };
            return true;
        }
        if (key == VLMTaskAssignedProjectTask) {
            step.to = task;
            step.back = [](TDOObject* root, std::vector<TDOObject*>& out) { appendTaskSubtree(root, out); };
            return true;
        }
        if (key == VLMTaskOrderedTags || key == VLMTaskContext_LegacyCompatibility) {
            step.to = tag;
            step.back = appendTasksOfTag;
            return true;
        }
        if (key == VLMTreeObjectChildren) {
            step.to = task;
            // The way back from a child is its one parent; a task without a parent leads to
            // nothing.
            step.back = [](TDOObject* child, std::vector<TDOObject*>& out) {
                if (VLMTask* p = static_cast<VLMTask*>(child)->parent())
                    out.push_back(p);
            };
            return true;
        }
    }
    if (step.from == info && key == VLMProjectInfoNextTask) {
        step.to = task;
        // Leads back to the containing project whether or not this task is its next one. That is
        // wider than needed, but the project is evaluated again anyway.
        step.back = [](TDOObject* t, std::vector<TDOObject*>& out) {
            if (VLMProjectInfo* p = static_cast<VLMTask*>(t)->containingProjectInfo())
                out.push_back(p);
        };
        return true;
    }
    return false;
}

QString chainName(const std::vector<const VLMKeyPathDependencies::Step*>& chain)
{
    QStringList parts;
    for (const auto* s : chain)
        parts << s->key + (s->treeParent ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char('.'));
}

} // namespace

VLMKeyPathDependencies::VLMKeyPathDependencies(const TDOEntity* entity, const QSet<QString>& keyPaths) : entity_(entity)
{
    QStringList sorted(keyPaths.begin(), keyPaths.end());
    sorted.sort(); // one description for one predicate
    for (const QString& path : std::as_const(sorted))
        addPath({}, path);
    prototypes_.clear(); // only the analysis asks them
}

VLMKeyPathDependencies::~VLMKeyPathDependencies() = default;

// An empty chain ends where it starts, at the evaluated entity.
const TDOEntity* VLMKeyPathDependencies::endOf(const Chain& chain) const
{
    return chain.empty() ? entity_ : chain.back()->to;
}

// The keys a key follows from are asked of an object, not of an entity, so one blank object per
// entity is made and kept while the constructor runs.
const TDOObject* VLMKeyPathDependencies::prototype(const TDOEntity* entity)
{
    auto it = prototypes_.find(entity);
    if (it == prototypes_.end())
        it = prototypes_.insert(entity, std::shared_ptr<TDOObject>(entity->newObject()));
    return it->get();
}

// From an empty start, "a.b.c" records a under the empty chain, b under [a] and c under [a, b],
// because a change of any of the three can alter the answer. The last component is recorded but
// not stepped through, so it may be a plain value.
void VLMKeyPathDependencies::addPath(const Chain& start, const QString& path)
{
    Chain chain = start;
    const QStringList components = path.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString& key = components[i];
        // An empty path splits into one empty component and ends here. In "a..b", a stays recorded
        // and b is not reached.
        if (key.isEmpty())
            return;
        addKey(chain, key);
        if (i + 1 == components.size())
            return;
        const TDOEntity* from = endOf(chain);
        // One step object per (entity, key), so chains compare by their steps.
        const Step* step = nullptr;
        for (const auto& s : steps_)
            if (s->from == from && s->key == key)
                step = s.get();
        // Steps are held by unique_ptr, so the pointers kept in chains stay valid when steps_
        // grows.
        if (!step) {
            auto made = std::make_unique<Step>();
            made->from = from;
            made->key = key;
            const int index = from->indexOfAttribute(key);
            if (index >= 0 && from->attribute(index).type == TDOAttributeType::Reference) {
                made->to = entityNamed(from->attribute(index).destinationEntity);
                made->treeParent = made->to == from;
                if (made->treeParent)
                    made->back = [index](TDOObject* o, std::vector<TDOObject*>& out) { appendSubtree(o, index, out); };
                else
                    made->back = [from, index](TDOObject* o, std::vector<TDOObject*>& out) {
                        const auto& sources = o->objectsReferencing(from, index);
                        out.insert(out.end(), sources.begin(), sources.end());
                    };
            } else if (!describeDerivedStep(*made)) {
                // Neither a stored reference nor a known derived relationship: the rest of the
                // path goes unrecorded, and the cleared flag makes the live fetch evaluate every
                // object instead.
                complete_ = false;
                return;
            }
            if (!made->to) {
                complete_ = false;
                return;
            }
            step = made.get();
            steps_.push_back(std::move(made));
        }
        // Ancestors of ancestors are ancestors: a chain through a parent stays one step long.
        if (!(step->treeParent && !chain.empty() && chain.back() == step))
            chain.push_back(step);
    }
}

void VLMKeyPathDependencies::addKey(const Chain& chain, const QString& key)
{
    const QString name = chainName(chain);
    const QString seenKey = name + QLatin1Char('|') + key;
    if (seen_.contains(seenKey))
        return;
    // Marked before the recursion below, so that keys which follow from each other stop at the
    // second visit.
    seen_.insert(seenKey);
    // Chains all start at the evaluated entity and each key settles the next entity, so equal
    // names mean equal chains and can share one id.
    int id = chainIds_.value(name, -1);
    if (id < 0) {
        id = int(chains_.size());
        chains_.push_back(chain);
        chainIds_.insert(name, id);
    }
    const TDOEntity* at = endOf(chain);
    // This reference is not used after the recursion starts: addPath can insert into index_, which
    // may move the lists.
    std::vector<int>& ids = index_[at][key];
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    // A key that follows from others changes when they do.
    for (const QString& affecting : prototype(at)->keyPathsForValuesAffectingValueForKey(key))
        addPath(chain, affecting);
}

// Starts with the changed object and replaces it, step by step from the chain's end, by the
// objects that reach it. With chain [a, b], the first round finds the objects whose b is the
// changed object, the second those whose a is one of these. An empty chain leaves the object
// itself, which counts if it is of the evaluated entity.
void VLMKeyPathDependencies::walkBack(const Chain& chain, TDOObject* object, QSet<TDOObject*>& out) const
{
    std::vector<TDOObject*> current{object};
    for (auto it = chain.rbegin(); it != chain.rend() && !current.empty(); ++it) {
        std::vector<TDOObject*> previous;
        for (TDOObject* o : current)
            if (o->entity() == (*it)->to)
                (*it)->back(o, previous);
        current = std::move(previous);
    }
    for (TDOObject* o : current)
        if (o->entity() == entity_)
            out.insert(o);
}

void VLMKeyPathDependencies::collectAffectedObjects(TDOObject* object, const QSet<QString>& changedKeys, bool everyKey,
                                                    QSet<TDOObject*>& out) const
{
    const auto entityIt = index_.constFind(object->entity());
    if (entityIt == index_.constEnd())
        return;
    // Usually one chain (the object itself) or a few: a small list, not a set.
    QVarLengthArray<int, 8> chains;
    // Several changed keys often share a chain; noting its id once means it is walked once.
    auto note = [&](const std::vector<int>& ids) {
        for (int id : ids)
            if (!chains.contains(id))
                chains.append(id);
    };
    if (everyKey) {
        for (const std::vector<int>& ids : *entityIt)
            note(ids);
    } else {
        for (const QString& key : changedKeys) {
            const auto keyIt = entityIt->constFind(key);
            if (keyIt != entityIt->constEnd())
                note(*keyIt);
        }
    }
    for (int id : chains)
        walkBack(chains_[size_t(id)], object, out);
}

QStringList VLMKeyPathDependencies::description() const
{
    QStringList out;
    for (auto e = index_.constBegin(); e != index_.constEnd(); ++e) {
        for (auto k = e->constBegin(); k != e->constEnd(); ++k) {
            for (int id : *k) {
                const Chain& chain = chains_[size_t(id)];
                out << (chain.empty() ? k.key() : e.key()->name() + QLatin1Char('.') + k.key() + QStringLiteral(" via ") + chainName(chain));
            }
        }
    }
    // Hash order varies, so the lines are sorted; the note about incompleteness is added
    // afterwards to stay last.
    out.sort();
    if (!complete_)
        out << QStringLiteral("(incomplete: every object is looked at)");
    return out;
}
