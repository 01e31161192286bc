/*
 * Turns typed text into a ranked list of projects, folders and tags, and a typed path into a new
 * object. Work is put off until read and kept in two caches: candidates that pass offersCandidate
 * are prepared into matcher_, and matches_ is computed from it for the current filter and options.
 * A new filter drops matches_ alone; a change in what is offered drops both, between a will and a
 * did announcement. Change notifications from the editing context take that same path, and the
 * store's closing clears the pointer context() depends on. Insertion searches the offered names
 * first, then finds or makes the containers, then makes the object.
 */
#include "VellocModel/Fetching/VLMCompletionDataSource.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskSupport.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>

namespace {

// Null counts as not live, so the result of a failed dynamic_cast can be passed straight in.
bool isLive(const TDOObject* object) { return object && !object->hasBeenDeletedOrInvalidated(); }

// The ranks from the top down: outline order among objects of one kind.
std::vector<qint64> rankChain(const TDOObject* object)
{
    // Ranks are collected from the object upwards and reversed at the end. An object that is
    // neither a project, a folder nor a tag gets an empty chain, which sorts before every other.
    std::vector<qint64> ranks;
    if (auto* project = dynamic_cast<const VLMProjectInfo*>(object)) {
        // A project stands in its folder by the rank of its root action, so that rank goes in
        // first; without a root action the chain holds the folders alone.
        if (project->task())
            ranks.push_back(project->task()->rank());
        for (const VLMFolder* f = project->folder(); f; f = f->parent())
            ranks.push_back(f->rank());
    } else if (auto* folder = dynamic_cast<const VLMFolder*>(object)) {
        for (const VLMFolder* f = folder; f; f = f->parent())
            ranks.push_back(f->rank());
    } else if (auto* tag = dynamic_cast<const VLMContext*>(object)) {
        for (const VLMContext* t = tag; t; t = t->parent())
            ranks.push_back(t->rank());
    }
    // Vectors compare element by element from the front, so the outermost rank must lead. A
    // project of rank 5 in a folder of rank 2 inside one of rank 1 is collected as 5, 2, 1 and
    // becomes 1, 2, 5; the inner folder itself is 1, 2, a prefix of that, and so sorts just before
    // its contents.
    std::reverse(ranks.begin(), ranks.end());
    return ranks;
}

QString hierarchicalNameOf(const TDOObject* object)
{
    if (auto* project = dynamic_cast<const VLMProjectInfo*>(object))
        return project->task() ? project->task()->hierarchicalName() : QString();
    if (auto* named = dynamic_cast<const VLMNamedObject*>(object))
        return named->hierarchicalName();
    return {};
}

QStringList componentsOf(const QString& name)
{
    // Empty parts vanish, so stray colons make no nameless containers: " : a::b " gives a and b,
    // and text of only colons and blanks gives an empty list, which insertion refuses.
    QStringList out;
    for (const QString& part : name.split(QLatin1Char(':'))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

bool sameComponents(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// A live container of that name (exact letters preferred) among `siblings`, in their order.
template <typename T>
T* containerNamed(const std::vector<T*>& siblings, const QString& name, bool (*usable)(const T*))
{
    // An exact name returns at once, while the first name that differs only in letter case is
    // merely remembered. The whole list is therefore searched before "home" settles for "Home",
    // and a later "home" still wins.
    T* caseless = nullptr;
    for (T* s : siblings) {
        if (!isLive(s) || !usable(s))
            continue;
        if (s->name().trimmed() == name)
            return s;
        if (!caseless && s->name().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            caseless = s;
    }
    return caseless;
}

// Containers are reused only where what they hold stays usable: not in a dropped one.
bool usableFolder(const VLMFolder* f) { return f->isEffectiveActive(); }
bool usableTag(const VLMContext* t) { return t->effectiveStatus() != VLMStatusDropped; }

// Walks down from the top level, where a null parent stands for the top level itself. No names
// therefore give null, which callers use as the place of a top-level object. A folder made for one
// name becomes the parent in which the next name is looked up.
VLMFolder* folderPath(VLMEditingContext* context, const QStringList& names)
{
    VLMFolder* parent = nullptr;
    for (const QString& name : names) {
        VLMFolder* found = containerNamed(parent ? parent->childFolders() : context->topLevelFolders(), name, usableFolder);
        if (!found) {
            found = static_cast<VLMFolder*>(context->insertNewObjectForEntityForName(VLMFolderEntityName));
            found->setName(name);
            found->setRank(context->rankAfterLastChild(parent, VLMFolderEntityName));
            found->setParent(parent);
        }
        parent = found;
    }
    return parent;
}

VLMContext* newTag(VLMEditingContext* context, VLMContext* parent, const QString& name)
{
    auto* tag = static_cast<VLMContext*>(context->insertNewObjectForEntityForName(VLMContextEntityName));
    tag->setName(name);
    tag->setRank(context->rankAfterLastChild(parent, VLMContextEntityName));
    tag->setParent(parent);
    return tag;
}

// The callers here answer a pointer, so they use this only to fill in the error and then return
// null themselves.
bool refuse(platform::Error* outError, int code, const QString& description)
{
    return platform::setError(outError, platform::Error::make(VLMErrorDomain, code, description));
}

} // namespace

VLMCompletionDataSource::VLMCompletionDataSource(VLMXMLDataStore* dataStore, const QStringList& entityNames)
    : store_(dataStore), entityNames_(entityNames)
{
    // Without a store there is nothing to observe, but the source still works for entities whose
    // candidates come from a provider.
    if (!store_)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both handlers capture this, so their tokens are members of the source. Changes are heard
    // from the editing context that exists at construction; the source does not move on to another
    // one later.
    willClose_ = center.addObserver(VLMXMLDataStoreWillCloseNotification, store_,
                                    [this](const platform::Notification&) { storeWillClose(); });
    if (VLMEditingContext* c = context())
        changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, c,
                                      [this](const platform::Notification& n) { objectsDidChange(n.userInfo); });
}

VLMCompletionDataSource::~VLMCompletionDataSource() = default;

VLMEditingContext* VLMCompletionDataSource::context() const
{
    // A context that is not null implies a store that is set and connected. Callers check the
    // context first and then use store_ without a check of its own.
    return store_ && store_->isConnected() ? store_->editingContext() : nullptr;
}

void VLMCompletionDataSource::setCandidateProvider(const QString& entityName, VLMCompletionCandidateProvider provider)
{
    willChangeOfferedCandidates();
    if (provider)
        providers_[entityName] = std::move(provider);
    else
        providers_.erase(entityName);
    didChangeOfferedCandidates();
}

void VLMCompletionDataSource::invalidateCandidates()
{
    willChangeOfferedCandidates();
    didChangeOfferedCandidates();
}

void VLMCompletionDataSource::willChangeOfferedCandidates()
{
    // The announcement comes before the caches are dropped, so an observer that reads the old
    // value while being told still gets the old matches. The caller then changes its state and
    // must finish with didChangeOfferedCandidates.
    willChangeValueForKey(VLMCompletionDataSourceCompletionMatchesKey);
    matcher_.reset();
    matches_.reset();
}

void VLMCompletionDataSource::didChangeOfferedCandidates()
{
    // The caches are dropped a second time because a read between the two calls may have filled
    // them from half-changed state. This has to precede the announcement, as observers may read
    // the new matches from within it.
    matcher_.reset();
    matches_.reset();
    didChangeValueForKey(VLMCompletionDataSourceCompletionMatchesKey);
}

bool VLMCompletionDataSource::canCreateItems() const
{
    // With two or more entities it would be unclear which kind a typed name should become, so just
    // one is accepted. The context is tested before store_ is used, since the store may be null.
    static const QStringList creatable{VLMProjectInfoEntityName, VLMFolderEntityName, VLMContextEntityName};
    return entityNames_.size() == 1 && creatable.contains(entityNames_.front()) && context() && !store_->isReadOnly();
}

QString VLMCompletionDataSource::hierarchicalNameFromUserInputString(const QString& input) const
{
    return componentsOf(input).join(QStringLiteral(" : "));
}

void VLMCompletionDataSource::setFilterString(const QString& filter)
{
    // Qt's == treats a null and an empty string as equal, so nullness is compared separately;
    // going from null to empty is announced as a change.
    if (filter == filter_ && filter.isNull() == filter_.isNull())
        return;
    willChangeValueForKey(VLMCompletionDataSourceFilterStringKey);
    willChangeValueForKey(VLMCompletionDataSourceCompletionMatchesKey);
    filter_ = filter;
    // Only the matches depend on the filter. The prepared candidates in matcher_ stay, so each
    // keystroke costs a matching pass and not a new gathering and folding of all names.
    matches_.reset();
    didChangeValueForKey(VLMCompletionDataSourceCompletionMatchesKey);
    didChangeValueForKey(VLMCompletionDataSourceFilterStringKey);
}

void VLMCompletionDataSource::setFilterOptions(unsigned options)
{
    if (options == options_)
        return;
    willChangeValueForKey(VLMCompletionDataSourceCompletionMatchesKey);
    options_ = options;
    matches_.reset();
    didChangeValueForKey(VLMCompletionDataSourceCompletionMatchesKey);
}

std::vector<VLMCompletionCandidate> VLMCompletionDataSource::modelCandidates(const QString& entityName) const
{
    VLMEditingContext* c = context();
    VLMDataStoreCaches* caches = c ? VLMDataStoreCaches::forDataStore(store_) : nullptr;
    if (!caches)
        return {};
    // The fetch is used for its predicate alone, not for its results. An entity other than these
    // three has no candidates of the model's own and ends with an empty list.
    VLMLiveFetch* fetch = entityName == VLMProjectInfoEntityName ? caches->assignableProjectsFetch()
                        : entityName == VLMContextEntityName     ? caches->assignableTagsFetch()
                        : entityName == VLMFolderEntityName      ? caches->activeFoldersFetch()
                                                                 : nullptr;
    if (!fetch)
        return {};
    // The cached fetch's rule, read afresh: the fetch itself may hear a change
    // after this source does, and the matches must not lag behind it.
    struct Placed {
        TDOObject* object;
        std::vector<qint64> ranks;
    };
    // The rank chains are worked out once per object and kept beside it, so the sort does not
    // climb the hierarchy again for each comparison.
    std::vector<Placed> placed;
    for (TDOObject* o : c->registeredObjects(entityName))
        if (!fetch->predicate() || fetch->predicate()->evaluateWithObject(o))
            placed.push_back({o, rankChain(o)});
    // Siblings can share a rank, and then the identifier decides, so the order does not depend on
    // how registeredObjects happens to list them.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.ranks != b.ranks)
            return a.ranks < b.ranks;
        return a.object->persistentIdentifier() < b.object->persistentIdentifier();
    });
    std::vector<VLMCompletionCandidate> out;
    out.reserve(placed.size());
    for (const Placed& p : placed)
        out.push_back({p.object, hierarchicalNameOf(p.object)});
    return out;
}

const VLMCompletionMatcher& VLMCompletionDataSource::matcher() const
{
    // A provider replaces the model's candidates for its entity and does not add to them.
    // Candidates without an object are dropped before offersCandidate is asked, so overrides can
    // rely on one being there. Entities follow each other in the order of entityNames_, and this
    // order later decides between equal scores.
    if (!matcher_) {
        std::vector<VLMCompletionCandidate> offered;
        for (const QString& entity : entityNames_) {
            auto provider = providers_.find(entity);
            std::vector<VLMCompletionCandidate> candidates =
                provider != providers_.end() ? provider->second() : modelCandidates(entity);
            for (VLMCompletionCandidate& c : candidates)
                if (c.object && offersCandidate(c))
                    offered.push_back(std::move(c));
        }
        matcher_.emplace(std::move(offered));
    }
    return *matcher_;
}

const std::vector<VLMCompletionMatch>& VLMCompletionDataSource::completionMatches() const
{
    // The reference handed out points into the cache, so it holds only until the filter, the
    // options or the candidates change. Copy what must outlive that.
    if (!matches_)
        matches_ = matcher().matches(filter_, options_);
    return *matches_;
}

QVariantList VLMCompletionDataSource::completionMatchDictionaries() const
{
    QVariantList out;
    for (const VLMCompletionMatch& m : completionMatches())
        out << QVariantMap{{VLMCompletionObjectKey, platform::keyValueObjectVariant(m.object)},
                           {VLMCompletionMatchKey, QVariant::fromValue(m)}};
    return out;
}

QVariant VLMCompletionDataSource::valueForKey(const QString& key) const
{
    if (key == VLMCompletionDataSourceCompletionMatchesKey)
        return completionMatchDictionaries();
    if (key == VLMCompletionDataSourceFilterStringKey)
        return filter_;
    return platform::KeyValueObservable::valueForKey(key);
}

bool VLMCompletionDataSource::offersCandidate(const VLMCompletionCandidate&) const { return true; }

void VLMCompletionDataSource::copySettingsTo(VLMCompletionDataSource& other) const
{
    // Fields are written directly, with no announcement and without touching the other source's
    // caches. That suits a source just constructed, which has no observers and has computed
    // nothing yet.
    other.providers_ = providers_;
    other.filter_ = filter_;
    other.options_ = options_;
}

std::unique_ptr<VLMCompletionDataSource> VLMCompletionDataSource::copy() const
{
    // The new source is built by the constructor so that it registers observers of its own,
    // capturing its own address. A subclass with further state has to override this, or its copy
    // would be a plain source.
    auto other = std::make_unique<VLMCompletionDataSource>(store_, entityNames_);
    copySettingsTo(*other);
    return other;
}

void VLMCompletionDataSource::objectsDidChange(const QVariantMap& userInfo)
{
    // Observers who have not read the matches since the last announcement are not told again; a
    // burst of changes thus costs one announcement until somebody reads.
    if (!matcher_ && !matches_)
        return; // nothing worked out yet: the next read is fresh anyway
    // Candidates are projects, folders and tags; a project is named by its root action.
    auto concernsCandidates = [](const TDOObjectSet& objects) {
        for (TDOObject* o : objects) {
            const QString& entity = o->entityName();
            if (entity == VLMProjectInfoEntityName || entity == VLMFolderEntityName || entity == VLMContextEntityName)
                return true;
            // Renaming or moving a project can arrive as a change to its root action alone, so
            // actions count when they have project information. Ordinary actions are passed over
            // and leave the caches in place.
            if (entity == VLMTaskEntityName && static_cast<VLMTask*>(o)->projectInfo())
                return true;
        }
        return false;
    };
    if (concernsCandidates(TDOObjectSetFromUserInfo(userInfo, TDOInsertedObjectsKey))
        || concernsCandidates(TDOObjectSetFromUserInfo(userInfo, TDOUpdatedObjectsKey))
        || concernsCandidates(TDOObjectSetFromUserInfo(userInfo, TDODeletedObjectsKey)))
        invalidateCandidates();
}

void VLMCompletionDataSource::storeWillClose()
{
    // The announcement is made while store_ is still set, so the old matches can be read one last
    // time. Afterwards context() answers null and the model's own candidates are empty.
    willChangeOfferedCandidates();
    changes_ = {};
    willClose_ = {};
    store_ = nullptr;
    didChangeOfferedCandidates();
}

TDOObject* VLMCompletionDataSource::insertNewObjectForHierarchicalName(const QString& name, platform::Error* outError)
{
    // canCreateItems is also false for a closed or read-only store, so those two cases are tested
    // before it to give their own error codes. What remains for it is the choice of entities, or a
    // subclass's own refusal.
    VLMEditingContext* c = context();
    if (!c) {
        refuse(outError, VLMErrorNotConnected, VLMTr::tr("The database is not open, so nothing can be made in it."));
        return nullptr;
    }
    if (store_->isReadOnly()) {
        refuse(outError, VLMErrorReadOnly, VLMTr::tr("The database is open read-only, so nothing can be made in it."));
        return nullptr;
    }
    if (!canCreateItems()) {
        refuse(outError, VLMErrorRefusedInsertion, VLMTr::tr("Only a project, a folder or a tag can be made here."));
        return nullptr;
    }
    // "Home : Garden" gives Home and Garden: the last part names the object, those before it its
    // containers. The search for an existing name goes over all offered candidates, whatever the
    // current filter, and compares part by part without regard to letter case, so "home:garden"
    // finds it too. An object the source leaves out is not found there, and a new one is made.
    const QStringList components = componentsOf(name);
    if (components.isEmpty()) {
        refuse(outError, VLMErrorRefusedInsertion, VLMTr::tr("The new item needs a name."));
        return nullptr;
    }
    // A name already offered is that object: nothing is made twice.
    for (const VLMCompletionMatch& m : matcher().matches(QString(), VLMCompletionMatchingEmptyFilterMatchesAll))
        if (sameComponents(componentsOf(m.string), components))
            if (auto* object = dynamic_cast<TDOObject*>(m.object); isLive(object))
                return object;

    const QString& entity = entityNames_.front();
    const QStringList containers = components.mid(0, components.size() - 1);
    const QString& leaf = components.back();
    TDOObject* made = nullptr;
    {
        // The braces bound the life of the step: it ends at the closing brace, before the object
        // is returned, so containers and object are undone together.
        vlm_task_detail::UndoStep step(c, entity == VLMProjectInfoEntityName ? VLMTr::tr("New Project")
                                        : entity == VLMFolderEntityName   ? VLMTr::tr("New Folder")
                                                                          : VLMTr::tr("New Tag"));
        if (entity == VLMProjectInfoEntityName) {
            // The containers are found or made first, as the project is added to the innermost
            // one. The name goes to the root action because that is where a project's name is read
            // from.
            VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(folderPath(c, containers), c);
            project->task()->setName(leaf);
            made = project;
        } else if (entity == VLMFolderEntityName) {
            VLMFolder* parent = folderPath(c, containers);
            auto* folder = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
            folder->setName(leaf);
            folder->setRank(c->rankAfterLastChild(parent, VLMFolderEntityName));
            folder->setParent(parent);
            made = folder;
        } else {
            VLMContext* parent = nullptr;
            // Containers are looked up one level at a time, and a missing one is made where the
            // search stands. The leaf is made without a lookup, since an offered tag of that full
            // name has already been returned above.
            for (const QString& container : containers) {
                VLMContext* found = containerNamed(parent ? parent->childTags() : c->topLevelTags(), container, usableTag);
                parent = found ? found : newTag(c, parent, container);
            }
            made = newTag(c, parent, leaf);
        }
        // Heard (and hierarchical names known) before the step closes.
        c->processPendingChanges();
    }
    return made;
}

// ---- filtered ----

void VLMFilteredCompletionDataSource::setExcludedObjects(const QSet<const platform::KeyValueObservable*>& objects)
{
    // Equal sets are ignored to spare observers a needless announcement and the candidates a new
    // preparation.
    if (objects == excluded_)
        return;
    willChangeOfferedCandidates();
    excluded_ = objects;
    didChangeOfferedCandidates();
}

void VLMFilteredCompletionDataSource::setExcludedObjectsPredicate(TDOPredicatePtr predicate)
{
    // Predicates are not compared, so setting the same one again still drops the caches. That also
    // serves when what the predicate depends on has changed.
    willChangeOfferedCandidates();
    excludedPredicate_ = std::move(predicate);
    didChangeOfferedCandidates();
}

bool VLMFilteredCompletionDataSource::offersCandidate(const VLMCompletionCandidate& candidate) const
{
    // Objects are excluded by identity, not by name: another object of the same name stays on
    // offer.
    if (excluded_.contains(candidate.object))
        return false;
    // The predicate can judge model objects alone. A provider's candidate of another class skips
    // it and can be left out only through the set.
    if (excludedPredicate_)
        if (auto* object = dynamic_cast<const TDOObject*>(candidate.object))
            if (excludedPredicate_->evaluateWithObject(object))
                return false;
    return true;
}

std::unique_ptr<VLMCompletionDataSource> VLMFilteredCompletionDataSource::copy() const
{
    auto other = std::make_unique<VLMFilteredCompletionDataSource>(dataStore(), entityNames());
    copySettingsTo(*other);
    // Assigning the fields is enough here; the setters would announce a change to a source nobody
    // observes yet.
    other->excluded_ = excluded_;
    other->excludedPredicate_ = excludedPredicate_;
    return other;
}
