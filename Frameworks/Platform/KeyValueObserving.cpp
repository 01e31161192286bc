#include "Platform/KeyValueObserving.h"

#include <QDebug>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

// How it fits together.
//
// An observed object points (observers_) at an ObjectState that lists every
// Entry registered on it: one per (observation, key). An observation (Node) of a
// key path on a root object owns entries on every (object, key) whose change can
// change the path's value: each step of the path on the object it currently
// reaches, and the keys the steps depend on. Any will/did of those entries goes
// to the node, which counts open brackets and reports once when they close.
//
// Ownership runs one way, so there are no cycles: object → ObjectState →
// entries and the nodes rooted at it; nodes, entries and tokens refer back
// through weak pointers. Destroying a token or the root object ends the node.

namespace platform {

namespace {
using Node = KeyValueObservationNode;

struct Entry {
    QString key;
    std::weak_ptr<Node> node;
    std::size_t path = 0; // which of the node's key paths it serves
    bool terminal = false; // the observed key itself (its change kind is reported as given)
    bool removed = false;
    int open = 0; // will-changes seen and not yet closed
};

struct ObjectState {
    explicit ObjectState(KeyValueObservable* o) : object(o) {}
    KeyValueObservable* object; // null once the object is destroyed
    std::vector<std::shared_ptr<Entry>> entries;
    std::vector<std::shared_ptr<Node>> ownedNodes; // observations rooted at this object
    int dispatching = 0; // entries are only erased when no change is walking them
    // Entries marked removed and not yet erased: a cell letting go of its
    // forty observations of one object would otherwise erase from the list
    // forty times.
    std::size_t removedEntries = 0;
    // Ended observations still in ownedNodes, erased the same way.
    std::size_t endedNodes = 0;
};

void markRemoved(ObjectState* state, Entry& entry)
{
    if (entry.removed)
        return;
    entry.removed = true;
    if (state)
        ++state->removedEntries;
}

struct Source {
    std::weak_ptr<ObjectState> state;
    std::shared_ptr<Entry> entry;
    // What a rebuild compares, kept here so that the entry (cold by then) is
    // read only when it changes: its key, a walk plan's (plans are never
    // freed), and whether it is the observed key itself.
    const QString* key = nullptr;
    bool terminal = false;
};

bool sameKey(const QString* a, const QString* b)
{
    return a == b || *a == *b;
}

// The states a change of sources touched, each once in a row: a node's
// entries mostly sit on one object.
using TouchedStates = QVarLengthArray<std::shared_ptr<ObjectState>, 4>;
void noteTouched(TouchedStates& touched, std::shared_ptr<ObjectState> state)
{
    if (state && (touched.isEmpty() || touched.back() != state))
        touched.append(std::move(state));
}

// Guards against dependency cycles and absurdly deep paths.
constexpr int MaximumWalkDepth = 64;

// How a key path is walked from an object of one class: the keys observed on
// the object itself (the path's first step and the keys it depends on) and the
// steps that go on from another object. Dependent keys are the same for every
// object of a class, so a plan is worked out once per class and path, and
// walking the path from a new object only reads the objects along it.
struct WalkPlan {
    struct Local {
        QString key;
        bool terminal = false;
    };
    struct Hop {
        QString key; // its value is the next object
        QString rest; // walked from there
        bool terminal = false;
        // The plan for the class the hop reached last: the next object is
        // mostly of the same class as the one before.
        mutable const std::type_info* lastType = nullptr;
        mutable const WalkPlan* lastPlan = nullptr;
    };
    std::vector<Local> locals;
    std::vector<Hop> hops;
    bool dynamic = false; // some step goes through another object
    bool tooDeep = false;
};

struct PlanKey {
    std::type_index type;
    QString path;
    bool terminal;
    bool operator==(const PlanKey& other) const
    {
        return type == other.type && terminal == other.terminal && path == other.path;
    }
};

struct PlanKeyHash {
    std::size_t operator()(const PlanKey& key) const
    {
        return key.type.hash_code() ^ (std::size_t(qHash(key.path)) * 31u) ^ std::size_t(key.terminal);
    }
};

void buildPlan(WalkPlan& plan, const KeyValueObservable* object, const QString& path, bool terminal, int level,
               QVarLengthArray<QString, 8>& visited)
{
    if (level > MaximumWalkDepth) {
        plan.tooDeep = true;
        return;
    }
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    const QString key = dot < 0 ? path : path.left(dot);
    const QString rest = dot < 0 ? QString() : path.mid(dot + 1);
    const bool endsHere = terminal && rest.isEmpty();
    auto local = std::find_if(plan.locals.begin(), plan.locals.end(), [&](const auto& l) { return l.key == key; });
    if (local == plan.locals.end())
        plan.locals.push_back({key, endsHere});
    else if (endsHere)
        local->terminal = true;
    for (const QString& dependent : object->keyPathsForValuesAffectingValueForKey(key)) {
        if (dependent.isEmpty() || visited.contains(dependent))
            continue;
        visited.append(dependent);
        if (dependent.contains(QLatin1Char('.')))
            plan.dynamic = true;
        buildPlan(plan, object, dependent, false, level + 1, visited);
    }
    if (!rest.isEmpty()) {
        plan.dynamic = true;
        const bool known = std::any_of(plan.hops.begin(), plan.hops.end(), [&](const auto& h) {
            return h.terminal == terminal && h.key == key && h.rest == rest;
        });
        if (!known)
            plan.hops.push_back({key, rest, terminal});
    }
}

// Plans are kept per thread: observation itself is not shared between threads.
// They outlive the thread's other objects (a change announced while statics
// are destroyed may still walk a path), so the table is never destroyed.
const WalkPlan& planFor(const KeyValueObservable* object, const QString& path, bool terminal)
{
    thread_local auto& plans = *new std::unordered_map<PlanKey, std::unique_ptr<WalkPlan>, PlanKeyHash>;
    PlanKey key{std::type_index(typeid(*object)), path, terminal};
    auto found = plans.find(key);
    if (found == plans.end()) {
        auto plan = std::make_unique<WalkPlan>();
        QVarLengthArray<QString, 8> visited;
        visited.append(path);
        buildPlan(*plan, object, path, terminal, 0, visited);
        found = plans.emplace(std::move(key), std::move(plan)).first;
    }
    return *found->second;
}

const WalkPlan& planThrough(const WalkPlan::Hop& hop, const KeyValueObservable* next)
{
    const std::type_info& type = typeid(*next);
    if (!hop.lastPlan || *hop.lastType != type) {
        hop.lastPlan = &planFor(next, hop.rest, hop.terminal);
        hop.lastType = &type;
    }
    return *hop.lastPlan;
}
} // namespace

struct KeyValueObservable::Observers {
    std::shared_ptr<ObjectState> state;
};

struct KeyValueObserverRegistry {
    static std::shared_ptr<ObjectState> ensureState(KeyValueObservable* object)
    {
        if (!object->observers_)
            object->observers_ = new KeyValueObservable::Observers{std::make_shared<ObjectState>(object)};
        return object->observers_->state;
    }

    static void compact(ObjectState& state);

    // Gives the object back its null pointer once nothing observes it. The
    // removed entries are erased once they are half the list (or all of it),
    // so ending every observation of an object costs its entries once.
    static void releaseIfUnused(const std::shared_ptr<ObjectState>& keep)
    {
        ObjectState& state = *keep;
        if (state.removedEntries * 2 >= state.entries.size() || state.endedNodes * 2 >= state.ownedNodes.size())
            compact(state);
        if (!state.object || state.dispatching > 0 || !state.entries.empty() || !state.ownedNodes.empty())
            return;
        KeyValueObservable* object = std::exchange(state.object, nullptr);
        delete std::exchange(object->observers_, nullptr);
    }

    // `changed`, when given, is called once (at a will reaching an observer of
    // the key itself) for the objects a set mutation adds or removes.
    static void dispatch(KeyValueObservable* object, const QString& key, KeyValueChangeKind kind, bool will,
                         const std::function<QVariantList()>& changed = {});
    static void objectDestroyed(KeyValueObservable* object);
};

// One observation: one or more key paths of a root object, one callback and
// one token for all of them. Each path keeps its own entries and brackets.
// A retargetable one (KeyValueObservation) outlives its root: it is detached
// from it and attached to the next.
struct KeyValueObservationNode : std::enable_shared_from_this<KeyValueObservationNode> {
    // What a retarget reads of every path, kept small: a node's paths lie
    // in a few cache lines, and their sources in one array.
    struct Path {
        std::uint32_t first = 0; // its sources: sources[first, first + count)
        std::uint32_t count = 0;
        int depth = 0;
        bool dynamic = false; // some step goes through another object: re-target after changes
        // The plan for the class of the root the path was walked from last.
        const std::type_info* rootType = nullptr;
        const WalkPlan* rootPlan = nullptr;
    };
    // What a path keeps while a change of it is open.
    struct Pending {
        KeyValueChangeKind kind = KeyValueChangeKind::Setting;
        QVariant old;
        QVariantList objects;
    };

    std::weak_ptr<ObjectState> root;
    // All three sized once, at registration, one element per key path.
    QStringList keyPaths;
    std::vector<Path> paths;
    std::vector<Pending> pending;
    // The sources of every path, path after path.
    std::vector<Source> sources;
    unsigned options = 0;
    std::shared_ptr<KeyValueObservable::GroupCallback> callback;
    bool alive = true;
    bool retargetable = false;
    // Let go of for the moment: it calls nobody and keeps its entries on
    // its root for the next retarget (KeyValueObservation::suspend).
    bool suspended = false;
    // Entries no object lists any more, kept for the next object's sources
    // (a retargetable node binds to one object after another).
    std::vector<std::shared_ptr<Entry>> spareEntries;

    void setKeyPaths(const QStringList& list)
    {
        keyPaths = list;
        paths.resize(std::size_t(list.size()));
        pending.resize(std::size_t(list.size()));
    }

    KeyValueObservable* rootObject() const
    {
        auto state = root.lock();
        return state ? state->object : nullptr;
    }

    void invoke(std::size_t path, const KeyValueChange& change)
    {
        // A copy, so the callback survives its own token being destroyed inside it.
        if (auto cb = callback)
            (*cb)(qsizetype(path), change);
    }

    struct Wanted {
        KeyValueObservable* object;
        const QString* key; // a plan's
        bool terminal;
    };

    using WantedList = QVarLengthArray<Wanted, 8>;
    using VisitedList = QVarLengthArray<std::pair<const void*, const WalkPlan::Hop*>, 8>;

    void walk(std::size_t index, KeyValueObservable* object, const WalkPlan& plan, int level, WantedList& wanted,
              VisitedList& visited)
    {
        Path& p = paths[index];
        if (level > MaximumWalkDepth || plan.tooDeep) {
            qWarning("Key-value observation of \"%s\": key paths nest too deeply; stopped following them",
                     qPrintable(keyPaths[qsizetype(index)]));
            if (level > MaximumWalkDepth)
                return;
        }
        if (plan.dynamic)
            p.dynamic = true;
        for (const WalkPlan::Local& local : plan.locals) {
            auto existing = std::find_if(wanted.begin(), wanted.end(), [&](const Wanted& w) {
                return w.object == object && sameKey(w.key, &local.key);
            });
            if (existing == wanted.end())
                wanted.append({object, &local.key, local.terminal});
            else if (local.terminal)
                existing->terminal = true;
        }
        for (const WalkPlan::Hop& hop : plan.hops) {
            KeyValueObservable* next = keyValueObjectFromVariant(object->valueForKey(hop.key));
            if (!next)
                continue;
            // A dependency that leads back to an object already walked the same way.
            const auto seen = std::find_if(visited.begin(), visited.end(), [&](const auto& v) {
                return v.first == next && v.second == &hop;
            });
            if (seen != visited.end())
                continue;
            visited.append({next, &hop});
            walk(index, next, planThrough(hop, next), level + 1, wanted, visited);
        }
    }

    std::shared_ptr<Entry> makeEntry()
    {
        if (spareEntries.empty())
            return std::make_shared<Entry>();
        std::shared_ptr<Entry> entry = std::move(spareEntries.back());
        spareEntries.pop_back();
        *entry = Entry();
        return entry;
    }

    // Gives path `index` `count` sources, the first ones kept (the sources
    // of the paths after it shift along).
    void resizeSources(std::size_t index, std::uint32_t count)
    {
        Path& p = paths[index];
        if (count == p.count)
            return;
        const auto at = sources.begin() + std::ptrdiff_t(p.first);
        if (count > p.count)
            sources.insert(at + p.count, count - p.count, Source());
        else
            sources.erase(at + count, at + p.count);
        const std::uint32_t was = p.count;
        p.count = count;
        for (std::size_t i = index + 1; i < paths.size(); ++i)
            paths[i].first = paths[i].first + count - was;
    }

    // Where a retarget moves the entries of the old root that the new root
    // needs too (same key): out of one object's list into the other's, kept.
    // They are told by address, so the entries themselves are not read.
    struct Move {
        ObjectState* from = nullptr;
        std::shared_ptr<ObjectState> to;
        QVarLengthArray<const Entry*, 64> moved;
    };

    static void takeRole(Source& source, const Wanted& wanted)
    {
        source.key = wanted.key;
        if (source.terminal != wanted.terminal) {
            source.terminal = wanted.terminal;
            source.entry->terminal = wanted.terminal;
        }
    }

    // Brings a path's entries in line with the objects it reaches now.
    void rebuildSources(std::size_t index, Move* move = nullptr)
    {
        Path& p = paths[index];
        KeyValueObservable* object = rootObject();
        WantedList wanted;
        if (object) {
            p.dynamic = false;
            const std::type_info& type = typeid(*object);
            if (!p.rootPlan || *p.rootType != type) {
                p.rootPlan = &planFor(object, keyPaths[qsizetype(index)], true);
                p.rootType = &type;
            }
            VisitedList visited;
            walk(index, object, *p.rootPlan, 0, wanted, visited);
        }

        QVarLengthArray<bool, 8> satisfied(wanted.size(), false);
        TouchedStates touched;
        // Kept sources are compacted in place, in their order.
        const std::size_t first = p.first;
        std::uint32_t keptCount = 0;
        for (std::size_t s = first; s < first + p.count; ++s) {
            Source& source = sources[s];
            auto state = source.state.lock();
            bool keep = false;
            // A source's entry is removed only with its object: the node
            // forgets the sources it drops.
            if (state && state->object) {
                for (qsizetype i = 0; i < wanted.size(); ++i) {
                    if (!satisfied[i] && wanted[i].object == state->object && sameKey(wanted[i].key, source.key)) {
                        satisfied[i] = true;
                        takeRole(source, wanted[i]);
                        keep = true;
                        break;
                    }
                }
            }
            // An entry of the old root the new root needs under the same key
            // moves with the node instead of being dropped and made again
            // (the move forgot its open brackets).
            if (!keep && move && state.get() == move->from) {
                for (qsizetype i = 0; i < wanted.size(); ++i) {
                    if (!satisfied[i] && wanted[i].object == move->to->object && sameKey(wanted[i].key, source.key)) {
                        satisfied[i] = true;
                        takeRole(source, wanted[i]);
                        source.state = move->to;
                        move->moved.append(source.entry.get());
                        keep = true;
                        break;
                    }
                }
            }
            if (keep) {
                if (first + keptCount != s)
                    sources[first + keptCount] = std::move(source);
                ++keptCount;
            } else {
                markRemoved(state.get(), *source.entry);
                noteTouched(touched, std::move(state));
            }
        }
        std::uint32_t count = keptCount;
        for (qsizetype i = 0; i < wanted.size(); ++i)
            count += satisfied[i] ? 0 : 1;
        resizeSources(index, count);
        std::size_t next = first + keptCount;
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            if (satisfied[i])
                continue;
            auto state = KeyValueObserverRegistry::ensureState(wanted[i].object);
            auto entry = makeEntry();
            entry->key = *wanted[i].key;
            entry->node = weak_from_this();
            entry->path = index;
            entry->terminal = wanted[i].terminal;
            state->entries.push_back(entry);
            sources[next++] = {std::move(state), std::move(entry), wanted[i].key, wanted[i].terminal};
        }
        for (auto& state : touched)
            KeyValueObserverRegistry::releaseIfUnused(state);
    }

    // A retarget of a path whose every source sat on the old root, walked
    // for an object of the new root's class (one key, or keys it depends on,
    // and no hop to another object): the new root needs the same keys with
    // the same roles, so the sources move to it as they are, their entries
    // unread.
    bool moveRootSources(Path& p, const std::shared_ptr<ObjectState>& old, const std::type_info& type, Move& move)
    {
        if (p.dynamic || !p.rootPlan || *p.rootType != type || p.rootPlan->tooDeep
            || p.count != p.rootPlan->locals.size())
            return false;
        const auto begin = sources.begin() + std::ptrdiff_t(p.first);
        const auto end = begin + p.count;
        // Compared by owner: no lock, no count touched.
        if (!std::all_of(begin, end, [&](const Source& s) {
                return !s.state.owner_before(old) && !old.owner_before(s.state);
            }))
            return false;
        for (auto s = begin; s != end; ++s) {
            s->state = move.to;
            move.moved.append(s->entry.get());
        }
        return true;
    }

    // Roots the node at an object and builds its paths' sources there.
    void attach(KeyValueObservable* object)
    {
        auto state = KeyValueObserverRegistry::ensureState(object);
        root = state;
        if (state->entries.empty())
            state->entries.reserve(paths.size() + paths.size() / 2);
        state->ownedNodes.push_back(shared_from_this());
        for (std::size_t i = 0; i < paths.size(); ++i)
            rebuildSources(i);
    }

    // Moves the node from its root to another object in one step: the
    // entries on objects both roots' paths reach are kept, those of the old
    // root that the new one needs under the same key move to it, and only
    // the rest are dropped or made. Brackets open on the old object are
    // forgotten (nothing of a change that began there is reported).
    void retarget(KeyValueObservable* object)
    {
        auto self = shared_from_this();
        suspended = false;
        std::shared_ptr<ObjectState> old = root.lock();
        // A change walking the old root's entries still reaches the ones it
        // took: they are let go of, never moved (see detach).
        if (!old || !old->object || old->dispatching > 0) {
            detach();
            attach(object);
            return;
        }
        Move move;
        move.from = old.get();
        move.to = KeyValueObserverRegistry::ensureState(object);
        if (move.to->entries.empty())
            move.to->entries.reserve(paths.size() + paths.size() / 2);
        if (const auto found = std::find(old->ownedNodes.begin(), old->ownedNodes.end(), self);
            found != old->ownedNodes.end())
            old->ownedNodes.erase(found);
        root = move.to;
        move.to->ownedNodes.push_back(self);
        const std::type_info& type = typeid(*object);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            Path& p = paths[i];
            // Without open brackets on the path none of its entries has any.
            if (p.depth > 0) {
                p.depth = 0;
                pending[i].old = QVariant();
                pending[i].objects.clear();
                for (std::size_t s = p.first; s < p.first + p.count; ++s)
                    sources[s].entry->open = 0;
            }
            if (!moveRootSources(p, old, type, move))
                rebuildSources(i, &move);
        }
        if (!move.moved.isEmpty())
            moveEntries(*old, *move.to, move.moved);
        KeyValueObserverRegistry::releaseIfUnused(old);
    }

    // Moves `moved` (each listed by `from`) to the end of `to`'s list.
    static void moveEntries(ObjectState& from, ObjectState& to, QVarLengthArray<const Entry*, 64>& moved)
    {
        // The old object's whole list, mostly: a cell's only observation of it.
        if (std::size_t(moved.size()) == from.entries.size()) {
            if (to.entries.empty()) {
                to.entries.swap(from.entries);
            } else {
                to.entries.insert(to.entries.end(), std::make_move_iterator(from.entries.begin()),
                                  std::make_move_iterator(from.entries.end()));
                from.entries.clear();
            }
            return;
        }
        to.entries.reserve(to.entries.size() + std::size_t(moved.size()));
        // The moved entries come in the order the old list has them, unless
        // entries were made for the old object after others: one pass in
        // step, then what is left by address.
        std::size_t kept = 0, next = 0;
        for (std::size_t i = 0; i < from.entries.size(); ++i) {
            auto& entry = from.entries[i];
            if (next < std::size_t(moved.size()) && entry.get() == moved[qsizetype(next)]) {
                to.entries.push_back(std::move(entry));
                ++next;
            } else {
                if (kept != i)
                    from.entries[kept] = std::move(entry);
                ++kept;
            }
        }
        from.entries.resize(kept);
        if (next == std::size_t(moved.size()))
            return;
        std::sort(moved.begin() + qsizetype(next), moved.end());
        kept = 0;
        for (std::size_t i = 0; i < from.entries.size(); ++i) {
            auto& entry = from.entries[i];
            if (std::binary_search(moved.begin() + qsizetype(next), moved.end(), entry.get())) {
                to.entries.push_back(std::move(entry));
            } else {
                if (kept != i)
                    from.entries[kept] = std::move(entry);
                ++kept;
            }
        }
        from.entries.resize(kept);
    }

    void callInitial(KeyValueObservable* object)
    {
        if (!(options & KeyValueObservingOptionInitial))
            return;
        auto self = shared_from_this();
        for (std::size_t i = 0; i < paths.size() && alive && rootObject() == object; ++i) {
            KeyValueChange change;
            if (options & KeyValueObservingOptionNew)
                change.newValue = object->valueForKeyPath(keyPaths[qsizetype(i)]);
            invoke(i, change);
        }
    }

    // Drops every source (and the brackets they had open).
    void dropSources(TouchedStates& touched)
    {
        for (Source& source : sources) {
            // Most sources sit on the object the one before did: that
            // state is held already, no need to lock it again.
            ObjectState* state = nullptr;
            if (!touched.isEmpty() && !source.state.owner_before(touched.back())
                && !touched.back().owner_before(source.state)) {
                state = touched.back().get();
            } else {
                auto locked = source.state.lock();
                state = locked.get();
                noteTouched(touched, std::move(locked));
            }
            markRemoved(state, *source.entry);
            source.entry->open = 0;
        }
        for (std::size_t i = 0; i < paths.size(); ++i) {
            paths[i].depth = 0;
            pending[i].old = QVariant();
            pending[i].objects.clear();
        }
    }

    void clearSources()
    {
        sources.clear();
        for (Path& p : paths)
            p.first = p.count = 0;
    }

    // A retargetable node lets go of its root, keeping paths and callback.
    // Entries the objects have erased meanwhile are kept for the next root.
    void detach()
    {
        auto self = shared_from_this();
        suspended = false;
        TouchedStates touched;
        dropSources(touched);
        if (auto state = root.lock()) {
            const auto found = std::find(state->ownedNodes.begin(), state->ownedNodes.end(), self);
            if (found != state->ownedNodes.end())
                state->ownedNodes.erase(found);
            noteTouched(touched, std::move(state));
        }
        root.reset();
        for (auto& state : touched)
            KeyValueObserverRegistry::releaseIfUnused(state);
        for (Source& source : sources)
            if (source.entry.use_count() == 1)
                spareEntries.push_back(std::move(source.entry));
        clearSources();
    }

    void sourceWill(Entry& entry, KeyValueChangeKind kind, const QVariantList* changedObjects)
    {
        if (!alive || suspended)
            return;
        Path& p = paths[entry.path];
        Pending& open = pending[entry.path];
        ++entry.open;
        if (p.depth++ > 0)
            return;
        open.kind = entry.terminal ? kind : KeyValueChangeKind::Setting;
        open.objects = entry.terminal && changedObjects ? *changedObjects : QVariantList();
        KeyValueObservable* object = rootObject();
        if (!object)
            return;
        if (options & (KeyValueObservingOptionOld | KeyValueObservingOptionPrior))
            open.old = object->valueForKeyPath(keyPaths[qsizetype(entry.path)]);
        if (options & KeyValueObservingOptionPrior) {
            KeyValueChange change;
            change.kind = open.kind;
            change.changedObjects = open.objects;
            change.oldValue = open.old;
            change.isPrior = true;
            invoke(entry.path, change);
        }
    }

    void sourceDid(Entry& entry)
    {
        if (!alive || suspended || entry.open == 0)
            return;
        const std::size_t index = entry.path;
        Path& p = paths[index];
        --entry.open;
        if (--p.depth > 0)
            return;
        auto self = shared_from_this();
        if (p.dynamic)
            rebuildSources(index);
        KeyValueObservable* object = rootObject();
        Pending& open = pending[index];
        QVariant old = std::exchange(open.old, QVariant());
        QVariantList objects = std::exchange(open.objects, QVariantList());
        if (!alive || !object)
            return;
        KeyValueChange change;
        change.kind = open.kind;
        change.changedObjects = std::move(objects);
        if (options & KeyValueObservingOptionOld)
            change.oldValue = std::move(old);
        if (options & KeyValueObservingOptionNew)
            change.newValue = object->valueForKeyPath(keyPaths[qsizetype(index)]);
        invoke(index, change);
    }

    // An object along the path went away with brackets open: they will never close.
    void abandon(std::size_t index, int openBrackets)
    {
        Path& p = paths[index];
        p.depth = std::max(0, p.depth - openBrackets);
        if (p.depth == 0) {
            pending[index].old = QVariant();
            pending[index].objects.clear();
        }
    }

    void cancel()
    {
        if (!alive)
            return;
        auto self = shared_from_this();
        alive = false;
        callback.reset();
        spareEntries.clear();
        TouchedStates touched;
        dropSources(touched);
        clearSources();
        // Erased from its root's list with the other ended ones (compact).
        if (auto state = root.lock()) {
            ++state->endedNodes;
            noteTouched(touched, std::move(state));
        }
        for (auto& state : touched)
            KeyValueObserverRegistry::releaseIfUnused(state);
    }
};

void KeyValueObserverRegistry::compact(ObjectState& state)
{
    if (state.dispatching > 0)
        return;
    if (state.removedEntries > 0) {
        std::erase_if(state.entries, [](const auto& e) { return e->removed; });
        state.removedEntries = 0;
    }
    if (state.endedNodes > 0) {
        // May destroy the nodes (and their callbacks, already dropped).
        auto ended = std::partition(state.ownedNodes.begin(), state.ownedNodes.end(),
                                    [](const auto& n) { return n->alive; });
        std::vector<std::shared_ptr<Node>> gone(std::make_move_iterator(ended),
                                                std::make_move_iterator(state.ownedNodes.end()));
        state.ownedNodes.erase(ended, state.ownedNodes.end());
        state.endedNodes = 0;
    }
}

void KeyValueObserverRegistry::dispatch(KeyValueObservable* object, const QString& key, KeyValueChangeKind kind,
                                        bool will, const std::function<QVariantList()>& changed)
{
    std::shared_ptr<ObjectState> state = object->observers_->state; // survives the object's destruction in a callback
    QVarLengthArray<std::shared_ptr<Entry>, 8> matching;
    for (const auto& entry : state->entries)
        if (!entry->removed && entry->key == key)
            matching.append(entry);
    if (matching.isEmpty())
        return;
    // The objects are read once, before any observer runs, and only when
    // someone observes the key itself.
    std::optional<QVariantList> changedObjects;
    if (will && changed)
        for (const auto& entry : matching)
            if (entry->terminal) {
                changedObjects = changed();
                break;
            }
    ++state->dispatching;
    for (const auto& entry : matching) {
        if (entry->removed)
            continue; // removed by an earlier observer of this same change
        auto node = entry->node.lock();
        if (!node)
            continue;
        if (will)
            node->sourceWill(*entry, kind, changedObjects ? &*changedObjects : nullptr);
        else
            node->sourceDid(*entry);
    }
    --state->dispatching;
    releaseIfUnused(state);
}

void KeyValueObserverRegistry::objectDestroyed(KeyValueObservable* object)
{
    std::shared_ptr<ObjectState> state = std::move(object->observers_->state);
    delete std::exchange(object->observers_, nullptr);
    state->object = nullptr;
    // Observations of other objects that pass through this one lose their entries here.
    for (const auto& entry : state->entries) {
        markRemoved(state.get(), *entry);
        if (entry->open > 0) {
            if (auto node = entry->node.lock())
                node->abandon(entry->path, entry->open);
            entry->open = 0;
        }
    }
    // Observations rooted here end; their tokens then do nothing. A
    // retargetable one only waits for its next object.
    auto owned = std::move(state->ownedNodes);
    for (const auto& node : owned) {
        if (node->retargetable)
            node->detach();
        else
            node->cancel();
    }
    compact(*state);
}

QVariant keyValueObjectVariant(KeyValueObservable* object)
{
    return object ? QVariant::fromValue(object) : QVariant();
}

KeyValueObservable* keyValueObjectFromVariant(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<KeyValueObservable*>())
        return nullptr;
    return value.value<KeyValueObservable*>();
}

KeyValueObservable::~KeyValueObservable()
{
    if (observers_)
        KeyValueObserverRegistry::objectDestroyed(this);
}

QVariant KeyValueObservable::valueForKey(const QString&) const
{
    return {};
}

QVariant KeyValueObservable::valueForKeyPath(const QString& keyPath) const
{
    const KeyValueObservable* object = this;
    qsizetype start = 0;
    for (;;) {
        const qsizetype dot = keyPath.indexOf(QLatin1Char('.'), start);
        const QString key = keyPath.mid(start, dot < 0 ? -1 : dot - start);
        if (key.isEmpty())
            return {};
        QVariant value = object->valueForKey(key);
        if (dot < 0)
            return value;
        object = keyValueObjectFromVariant(value);
        if (!object)
            return {};
        start = dot + 1;
    }
}

QStringList KeyValueObservable::keyPathsForValuesAffectingValueForKey(const QString&) const
{
    return {};
}

namespace {
bool isValidKeyPath(const QString& keyPath)
{
    // An empty step: a leading or trailing dot, or two in a row.
    if (keyPath.isEmpty() || keyPath.startsWith(QLatin1Char('.')) || keyPath.endsWith(QLatin1Char('.'))
        || keyPath.contains(QLatin1String(".."))) {
        qWarning("Key-value observation of an invalid key path \"%s\" ignored", qPrintable(keyPath));
        return false;
    }
    return true;
}
} // namespace

ObservationToken KeyValueObservable::addObserver(const QString& keyPath, unsigned options, Callback callback)
{
    if (!isValidKeyPath(keyPath))
        return {};
    return addObserver(QStringList{keyPath}, options,
                       [callback = std::move(callback)](qsizetype, const KeyValueChange& change) { callback(change); });
}

ObservationToken KeyValueObservable::addObserver(const QStringList& keyPaths, unsigned options, GroupCallback callback)
{
    for (const QString& keyPath : keyPaths)
        if (!isValidKeyPath(keyPath))
            return {};
    if (keyPaths.isEmpty())
        return {};
    auto node = std::make_shared<Node>();
    node->setKeyPaths(keyPaths);
    node->options = options;
    node->callback = std::make_shared<GroupCallback>(std::move(callback));
    node->attach(this);

    std::weak_ptr<Node> weak = node;
    ObservationToken token([weak] {
        if (auto n = weak.lock())
            n->cancel();
    });
    node->callInitial(this);
    return token;
}

KeyValueObservation::KeyValueObservation(const QStringList& keyPaths, unsigned options,
                                         KeyValueObservable::GroupCallback callback)
{
    if (keyPaths.isEmpty() || !std::all_of(keyPaths.begin(), keyPaths.end(), isValidKeyPath))
        return;
    node_ = std::make_shared<Node>();
    node_->retargetable = true;
    node_->setKeyPaths(keyPaths);
    node_->options = options;
    node_->callback = std::make_shared<KeyValueObservable::GroupCallback>(std::move(callback));
}

KeyValueObservation::KeyValueObservation(KeyValueObservation&& other) noexcept : node_(std::move(other.node_)) {}

KeyValueObservation& KeyValueObservation::operator=(KeyValueObservation&& other) noexcept
{
    if (this != &other) {
        if (auto node = std::exchange(node_, {}))
            node->cancel();
        node_ = std::move(other.node_);
    }
    return *this;
}

KeyValueObservation::~KeyValueObservation()
{
    if (auto node = std::exchange(node_, {}))
        node->cancel();
}

void KeyValueObservation::setObject(KeyValueObservable* object)
{
    if (!node_ || !node_->alive || (!node_->suspended && node_->rootObject() == object))
        return;
    // Kept alive through a callback that ends this observation.
    auto node = node_;
    if (!object) {
        node->detach();
        return;
    }
    if (node->rootObject())
        node->retarget(object);
    else
        node->attach(object);
    node->callInitial(object);
}

void KeyValueObservation::suspend()
{
    if (node_ && node_->alive && node_->rootObject())
        node_->suspended = true;
}

KeyValueObservable* KeyValueObservation::object() const
{
    return node_ && !node_->suspended ? node_->rootObject() : nullptr;
}

void KeyValueObservable::notifyObservers(KeyValueChangeKind kind, const QString& key, bool will)
{
    KeyValueObserverRegistry::dispatch(this, key, kind, will);
}

namespace {
// The members of `from` that are (or, with `inOther` false, are not) in `other`, each once.
QVariantList selectObjects(const QVariantList& from, const QVariantList& other, bool inOther)
{
    // Objects compare by identity, so they go through hash sets (a large
    // selection or fetch would be quadratic otherwise); plain values, rare in
    // set mutations, by equality.
    QSet<const KeyValueObservable*> otherObjects;
    QVariantList otherValues;
    for (const QVariant& v : other) {
        if (const KeyValueObservable* o = keyValueObjectFromVariant(v))
            otherObjects.insert(o);
        else
            otherValues.append(v);
    }
    QSet<const KeyValueObservable*> takenObjects;
    QVariantList takenValues;
    QVariantList out;
    for (const QVariant& v : from) {
        if (const KeyValueObservable* o = keyValueObjectFromVariant(v)) {
            if (otherObjects.contains(o) == inOther && !takenObjects.contains(o)) {
                takenObjects.insert(o);
                out.append(v);
            }
        } else if (otherValues.contains(v) == inOther && !takenValues.contains(v)) {
            takenValues.append(v);
            out.append(v);
        }
    }
    return out;
}
} // namespace

void KeyValueObservable::notifySetMutation(KeyValueSetMutationKind mutation, const QString& key,
                                           const QVariantList& objects, bool will)
{
    KeyValueChangeKind kind = KeyValueChangeKind::Replacement;
    switch (mutation) {
    case KeyValueSetMutationKind::Union: kind = KeyValueChangeKind::Insertion; break;
    case KeyValueSetMutationKind::Minus:
    case KeyValueSetMutationKind::Intersect: kind = KeyValueChangeKind::Removal; break;
    case KeyValueSetMutationKind::Set: kind = KeyValueChangeKind::Replacement; break;
    }
    auto changed = [this, mutation, &key, &objects]() -> QVariantList {
        // Before the change: what the value holds now decides what comes and goes.
        const QVariant value = valueForKey(key);
        if (!value.canConvert<QVariantList>()) // a key the object does not answer as a collection
            return mutation == KeyValueSetMutationKind::Intersect ? QVariantList() : selectObjects(objects, {}, false);
        const QVariantList current = value.toList();
        switch (mutation) {
        case KeyValueSetMutationKind::Union: return selectObjects(objects, current, false);
        case KeyValueSetMutationKind::Minus: return selectObjects(objects, current, true);
        case KeyValueSetMutationKind::Intersect: return selectObjects(current, objects, false);
        case KeyValueSetMutationKind::Set: break;
        }
        QVariantList both = selectObjects(current, objects, false);
        for (const QVariant& v : selectObjects(objects, current, false))
            both.append(v);
        return both;
    };
    KeyValueObserverRegistry::dispatch(this, key, kind, will, changed);
}

} // namespace platform
