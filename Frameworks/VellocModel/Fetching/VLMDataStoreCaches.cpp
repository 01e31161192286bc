/*
 * Keeps, for one editing context, sets of the objects below a tag, task or folder, together with
 * live fetches, counts, the inbox clean-up settings and date formatters. A set is built when first
 * asked for and corrected in place afterwards: a change notification reaches objectsDidChange,
 * which collects the members concerned, and place() moves each one between the sets that exist.
 * Fetches, counts, managers and formatters are likewise made on first request and kept. Everything
 * hangs on the editing context as one extension, dropped when the store announces that it will
 * close, so fetches and managers handed out are borrowed and end with it.
 */
#include "VellocModel/Fetching/VLMDataStoreCaches.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDatabaseCounts.h"
#include "VellocModel/Fetching/VLMDateFormatter.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskSupport.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QTimeZone>

namespace {

// Null counts as not live, so the result of a lookup that found nothing can be passed straight in.
bool isLive(const TDOObject* o)
{
    return o && !o->hasBeenDeletedOrInvalidated();
}

// Everything below `root` through its own entity's reference `attribute` (root excluded).
void appendBelow(const TDOObject* root, int attribute, std::vector<TDOObject*>& out)
{
    // The stack starts as a copy of the direct children and each popped object pushes its own, so
    // the walk needs no recursion. The order of `out` follows the stack and means nothing to the
    // sets built from it. The walk ends only because a parent chain has no loops.
    std::vector<TDOObject*> stack(root->objectsReferencing(root->entity(), attribute));
    while (!stack.empty()) {
        TDOObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        const auto& below = o->objectsReferencing(o->entity(), attribute);
        stack.insert(stack.end(), below.begin(), below.end());
    }
}

// Nearest ancestor first, the object itself left out, which mirrors appendBelow leaving out its
// root. T has to be the object's real class, since the cast is unchecked.
template <typename T>
void appendAncestors(const TDOObject* object, std::vector<const TDOObject*>& out)
{
    for (const T* p = static_cast<const T*>(object)->parent(); p; p = p->parent())
        out.push_back(p);
}

// The parent key applied twice. The tree caches watch this path because an object's sources change
// when an ancestor moves, not just when its own parent does.
const QString parentChain = VLMTreeObjectParent + QLatin1Char('.') + VLMTreeObjectParent;

} // namespace

// ---- cache managers ----

VLMCacheManager::VLMCacheManager(VLMEditingContext* editingContext, Rules rules)
    : context_(editingContext), rules_(std::move(rules))
{
    // The entity is looked up first because the key path dependencies are built from it, and later
    // it decides which changed objects can be members.
    entity_ = context_->entityForName(rules_.memberEntity);
    Q_ASSERT(entity_);
    dependencies_ = std::make_unique<VLMKeyPathDependencies>(entity_, rules_.keyPaths);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The sender travels as a bare address, so the pointer is first converted to the base class: a
    // derived pointer may hold a different address, and the observers would then match nothing.
    const void* sender = static_cast<TDOEditingContext*>(context_);
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, sender,
                                  [this](const platform::Notification& n) { objectsDidChange(n); });
    // Nothing of the old objects may stay: the maps are asked again.
    reset_ = center.addObserver(TDOEditingContextWillResetNotification, sender, [this](const platform::Notification&) { clear(); });
}

VLMCacheManager::~VLMCacheManager() = default;

// Both maps go together: placedIn_ names, for each member, the sources whose sets hold it, and
// would be wrong without those sets.
void VLMCacheManager::clear()
{
    caches_.clear();
    placedIn_.clear();
}

// A null source asks for the members of the whole database; any other source asks for those below
// it. The set is returned by value, so a caller who wants later changes has to ask again.
TDOObjectSet VLMCacheManager::cacheForSourceObject(const TDOObject* source)
{
    // The early return matters: a source that maps to null would otherwise be taken below for the
    // null source and get the whole database's members instead of none.
    if (source && rules_.sourceFor && !(source = rules_.sourceFor(source)))
        return {}; // stands for nothing (a project without its action)
    auto it = caches_.constFind(source);
    if (it != caches_.constEnd())
        return *it;
    TDOObjectSet members;
    if (!source || isLive(source)) {
        std::vector<TDOObject*> candidates;
        if (source)
            rules_.candidatesUnder(source, candidates);
        else
            candidates = context_->registeredObjects(rules_.memberEntity);
        // Candidates arrive unfiltered and are sifted here. The test has to agree with the one in
        // place(), or a set would differ depending on whether it was built before or after a
        // change.
        for (TDOObject* c : candidates)
            if (isLive(c) && c->entity() == entity_ && (!rules_.isMember || rules_.isMember(c)))
                members.insert(c);
    }
    if (source && !isLive(source))
        return members; // nothing is kept for a deleted source
    // Each member records the source, so that place() can later take it out without searching all
    // the sets. The contains() check is needed because a deleted source loses its set but may
    // still be named in these lists; building its set again would list it twice.
    for (TDOObject* m : std::as_const(members)) {
        auto& placed = placedIn_[m];
        if (!placed.contains(source))
            placed.append(source);
    }
    // An empty set is kept as well: place() adds only to sets that exist, so this is how a source
    // without members receives its first one later.
    caches_.insert(source, members);
    return members;
}

// Takes the member out of each set recorded for it, then puts it into the sets where it belongs
// now. If Garden moves from Home to Work, placing its child Beds removes it from the existing sets
// of null, Garden and Home, and adds it to the existing ones of null, Garden and Work. For a
// member placed nowhere yet the first loop has nothing to do.
void VLMCacheManager::place(TDOObject* member)
{
    for (const TDOObject* s : placedIn_.take(member)) {
        auto c = caches_.find(s);
        if (c != caches_.end())
            c->remove(member);
    }
    // Removal is already done at this point, so a deleted object, or one that no longer passes the
    // member test, simply stays out.
    if (!isLive(member) || member->editingContext() != context_ || (rules_.isMember && !rules_.isMember(member)))
        return;
    // Null leads the list because a member also belongs to the whole database's set, which
    // sourcesOf does not mention.
    std::vector<const TDOObject*> sources{nullptr};
    rules_.sourcesOf(member, sources);
    QVarLengthArray<const TDOObject*, 4> placed;
    for (const TDOObject* s : sources) {
        // A source nobody asked about has no set and is skipped; its set will be built from the
        // current state on first request.
        auto c = caches_.find(s);
        if (c == caches_.end())
            continue;
        c->insert(member);
        placed.append(s);
    }
    if (!placed.isEmpty())
        placedIn_.insert(member, placed);
}

// Collects the members that the change may concern and places each again. Skipping the work while
// no set exists loses nothing, since the first request reads the objects as they are then.
void VLMCacheManager::objectsDidChange(const platform::Notification& notification)
{
    if (caches_.isEmpty())
        return; // nothing asked for yet
    const TDOObjectSet inserted = TDOObjectSetFromUserInfo(notification.userInfo, TDOInsertedObjectsKey);
    const TDOObjectSet updated = TDOObjectSetFromUserInfo(notification.userInfo, TDOUpdatedObjectsKey);
    const TDOObjectSet deleted = TDOObjectSetFromUserInfo(notification.userInfo, TDODeletedObjectsKey);
    QSet<TDOObject*> touched;
    for (TDOObject* o : deleted) {
        // The removed source may still be named in the placedIn_ lists of its members; place()
        // passes over sources that have no set.
        caches_.remove(o); // a source that went keeps nothing
        if (o->entity() == entity_)
            touched.insert(o);
    }
    for (TDOObject* o : inserted) {
        if (o->entity() == entity_)
            touched.insert(o);
        // A new object can matter even when it is not of the member entity, for instance a folder
        // that projects are reached through, so its dependents are collected as well. Because
        // `touched` is a set, a member found by several routes is placed once.
        dependencies_->collectAffectedObjects(o, {}, true, touched);
    }
    for (TDOObject* o : updated)
        dependencies_->collectAffectedObjects(o, o->changedKeys(), false, touched);
    for (TDOObject* m : std::as_const(touched))
        place(m);
}

// ---- the caches of a store ----

VLMDataStoreCaches* VLMDataStoreCaches::forDataStore(VLMXMLDataStore* store)
{
    // Returns null unless the store is connected and has an editing context. Otherwise the
    // extension kept on the context is found or made, so repeated calls give the same object.
    if (!store || !store->isConnected() || !store->editingContext())
        return nullptr;
    VLMEditingContext* context = store->editingContext();
    if (auto* existing = context->extensionAs<VLMDataStoreCaches>(VLMDataStoreCachesExtensionKey))
        return existing;
    auto caches = std::make_shared<VLMDataStoreCaches>(store, context);
    // The raw pointer is taken before the shared one is moved into the context, which leaves
    // `caches` empty.
    VLMDataStoreCaches* raw = caches.get();
    context->setExtension(VLMDataStoreCachesExtensionKey, std::move(caches));
    return raw;
}

VLMDataStoreCaches::VLMDataStoreCaches(VLMXMLDataStore* store, VLMEditingContext* editingContext)
    : store_(store), context_(editingContext)
{
    // The handler captures a copy of the context pointer and not `this`, because its one action
    // destroys this object.
    willClose_ = platform::NotificationCenter::defaultCenter().addObserver(
        VLMXMLDataStoreWillCloseNotification, store, [context = context_](const platform::Notification&) {
            // Frees these caches (and this observer): nothing may touch them afterwards.
            context->setExtension(VLMDataStoreCachesExtensionKey, nullptr);
        });
}

VLMDataStoreCaches::~VLMDataStoreCaches() = default;

VLMSettingWrapper* VLMDataStoreCaches::settingWrapper() const
{
    return context_->settingWrapper();
}

// Runs `make` only while the slot is empty; the slot keeps ownership and the caller gets a
// borrowed pointer.
VLMLiveFetch* VLMDataStoreCaches::fetch(std::unique_ptr<VLMLiveFetch>& slot,
                                        const std::function<std::unique_ptr<VLMLiveFetch>()>& make)
{
    if (!slot)
        slot = make();
    return slot.get();
}

VLMLiveFetch* VLMDataStoreCaches::inboxTasksFetch()
{
    return fetch(inboxTasks_, [this] { return VLMMakeInboxTasksLiveFetch(context_); });
}

VLMLiveFetch* VLMDataStoreCaches::flaggedActionsFetch()
{
    return fetch(flaggedActions_, [this] { return VLMMakeFlaggedActionsLiveFetch(context_); });
}

VLMDatabaseCounts* VLMDataStoreCaches::databaseCounts()
{
    if (!counts_)
        counts_ = std::make_unique<VLMDatabaseCounts>(context_);
    return counts_.get();
}

VLMLiveFetch* VLMDataStoreCaches::emptyTasksFetch()
{
    return fetch(emptyTasks_, [this] {
        return std::make_unique<VLMLiveFetch>(context_, VLMTaskEntityName, VLMTaskEmptyActionPredicate(),
                                              VLMLiveFetchIdentifierEmptyTasks);
    });
}

VLMLiveFetch* VLMDataStoreCaches::assignableProjectsFetch()
{
    return fetch(assignableProjects_, [this] {
        // Compares the effective status and names the two values let in. The tags' fetch below
        // does the reverse and names the one left out, so a further status would pass there but
        // not here.
        const TDOPredicatePtr remaining = TDOKeyPathCompareToValuePredicate(
            VLMProjectInfoEffectiveStatus, TDOPredicateIn, QStringList{VLMStatusActive, VLMStatusInactive});
        return std::make_unique<VLMLiveFetch>(context_, VLMProjectInfoEntityName, remaining,
                                              VLMLiveFetchIdentifierAssignableProjects);
    });
}

VLMLiveFetch* VLMDataStoreCaches::assignableTagsFetch()
{
    return fetch(assignableTags_, [this] {
        return std::make_unique<VLMLiveFetch>(context_, VLMContextEntityName,
                                              TDOKeyPathNotEqualToValuePredicate(VLMEffectiveStatusKey, VLMStatusDropped),
                                              VLMLiveFetchIdentifierAssignableTags);
    });
}

VLMLiveFetch* VLMDataStoreCaches::activeFoldersFetch()
{
    return fetch(activeFolders_, [this] {
        return std::make_unique<VLMLiveFetch>(context_, VLMFolderEntityName, TDOKeyPathTruePredicate(VLMActiveObjectEffectiveActive),
                                              VLMLiveFetchIdentifierActiveFolders);
    });
}

VLMCacheManager* VLMDataStoreCaches::allTagsCacheManager()
{
    // The rules must mirror each other: the sources listed for a member have to be exactly those
    // under which it is found as a candidate. Otherwise a set corrected by place() would drift
    // from one freshly built. With no member test, only the parent chain needs watching.
    if (!allTags_)
        allTags_ = std::make_unique<VLMCacheManager>(context_, VLMCacheManager::Rules{
            VLMContextEntityName, nullptr, appendAncestors<VLMContext>,
            [](const TDOObject* tag, std::vector<TDOObject*>& out) { appendBelow(tag, VLMContext::ParentIndex, out); },
            {parentChain}});
    return allTags_.get();
}

VLMCacheManager* VLMDataStoreCaches::activeTagsCacheManager()
{
    // The effective status is watched beside the parents, since a tag can join or leave the active
    // ones without moving. The walk still passes through tags that fail the test; they are sifted
    // out afterwards.
    if (!activeTags_)
        activeTags_ = std::make_unique<VLMCacheManager>(context_, VLMCacheManager::Rules{
            VLMContextEntityName,
            [](const TDOObject* tag) { return static_cast<const VLMContext*>(tag)->isEffectiveActive(); },
            appendAncestors<VLMContext>,
            [](const TDOObject* tag, std::vector<TDOObject*>& out) { appendBelow(tag, VLMContext::ParentIndex, out); },
            {parentChain, VLMEffectiveStatusKey}});
    return activeTags_.get();
}

VLMCacheManager* VLMDataStoreCaches::allActionsInTasksCacheManager()
{
    // A project's root task is no member, yet it does serve as a source, because the walk up the
    // parents reaches it.
    if (!allActions_)
        allActions_ = std::make_unique<VLMCacheManager>(context_, VLMCacheManager::Rules{
            VLMTaskEntityName,
            [](const TDOObject* task) { return !static_cast<const VLMTask*>(task)->isProjectRoot(); },
            appendAncestors<VLMTask>,
            [](const TDOObject* task, std::vector<TDOObject*>& out) { appendBelow(task, VLMTask::ParentIndex, out); },
            {parentChain, VLMTaskProjectInfo},
            [](const TDOObject* source) -> const TDOObject* {
                // A project stands for its root task, so asking with either gives the same set,
                // kept under the task. That is also the key place() uses, as the ancestors of an
                // action are tasks. Other sources pass unchanged.
                static const TDOEntity* const pe = VLMModel().entityNamed(VLMProjectInfoEntityName);
                return source->entity() == pe ? static_cast<const VLMProjectInfo*>(source)->task() : source;
            }});
    return allActions_.get();
}

VLMCacheManager* VLMDataStoreCaches::folderToAllProjectInfosCacheManager()
{
    if (!folderProjects_)
        folderProjects_ = std::make_unique<VLMCacheManager>(context_, VLMCacheManager::Rules{
            VLMProjectInfoEntityName, nullptr,
            [](const TDOObject* project, std::vector<const TDOObject*>& out) {
                // Starts with the project's own folder, not that folder's parent: here members and
                // sources are of different entities.
                for (const VLMFolder* f = static_cast<const VLMProjectInfo*>(project)->folder(); f; f = f->parent())
                    out.push_back(f);
            },
            [](const TDOObject* folder, std::vector<TDOObject*>& out) {
                static const TDOEntity* const pe = VLMModel().entityNamed(VLMProjectInfoEntityName);
                // The folder itself is put in first because appendBelow leaves its root out, and
                // the projects directly inside it count too.
                std::vector<TDOObject*> folders{const_cast<TDOObject*>(folder)};
                appendBelow(folder, VLMFolder::ParentIndex, folders);
                for (TDOObject* f : folders) {
                    const auto& projects = f->objectsReferencing(pe, VLMProjectInfo::FolderIndex);
                    out.insert(out.end(), projects.begin(), projects.end());
                }
            },
            {VLMProjectInfoFolder + QLatin1Char('.') + parentChain}});
    return folderProjects_.get();
}

VLMCacheManager* VLMDataStoreCaches::allFoldersCacheManager()
{
    if (!allFolders_)
        allFolders_ = std::make_unique<VLMCacheManager>(context_, VLMCacheManager::Rules{
            VLMFolderEntityName, nullptr, appendAncestors<VLMFolder>,
            [](const TDOObject* folder, std::vector<TDOObject*>& out) { appendBelow(folder, VLMFolder::ParentIndex, out); },
            {parentChain}});
    return allFolders_.get();
}

// ---- the inbox clean-up ----

int VLMDataStoreCaches::requiredRelationshipToProcessInboxItem() const
{
    // A value from another client or an older file: only the known bits, as an integer, count.
    const QVariant v = settingWrapper()->objectForKey(VLMSettingRequiredRelationshipToProcessInboxItem);
    // Anything that is missing, not a number or out of range reads as VLMInboxCleanupNever. The
    // separate test for Double is needed because a fractional value such as 1.5 converts with `ok`
    // still true.
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok || v.metaType().id() == QMetaType::Double || n < 0 || n > VLMInboxCleanupRequirementMask)
        return VLMInboxCleanupNever;
    return int(n);
}

// Bits outside the mask are dropped, not refused, and the value is stored as an integer, the form
// the reader above accepts.
void VLMDataStoreCaches::setRequiredRelationshipToProcessInboxItem(int requirement)
{
    settingWrapper()->setObjectForKey(QVariant::fromValue<qint64>(requirement & VLMInboxCleanupRequirementMask),
                                      VLMSettingRequiredRelationshipToProcessInboxItem);
}

bool VLMDataStoreCaches::inboxItemHasRequiredRelationships(const VLMTask* task) const
{
    // The bit tests below only turn an item away for a bit that is set, so VLMInboxCleanupNever
    // has to be handled before them. With both bits set, an item with a project but no tag is
    // refused.
    const int required = requiredRelationshipToProcessInboxItem();
    if (required == VLMInboxCleanupNever || !isLive(task) || !task->isEffectiveInInbox())
        return false;
    if ((required & VLMInboxCleanupRequiresProject) && !task->assignedProjectTask())
        return false;
    if ((required & VLMInboxCleanupRequiresTag) && !task->isTagged())
        return false;
    return true;
}

namespace {
// The liveness test comes first since the rest reads the project, which is null when the stored
// identifier matches nothing.
bool isUsableSingletonProject(const VLMProjectInfo* project, const VLMEditingContext* context)
{
    return isLive(project) && project->editingContext() == context && project->containsSingletonActions()
        && project->task() && project->task()->isRemaining();
}
} // namespace

// Returns the project named in the settings while it is usable. Otherwise it makes one if asked
// to. A null result sets outError only for a read-only store; with createIfMissing false, finding
// none is an ordinary answer.
VLMProjectInfo* VLMDataStoreCaches::defaultSingletonProjectCreateIfMissing(bool createIfMissing, platform::Error* outError)
{
    const QString identifier = settingWrapper()->objectForKey(VLMSettingDefaultSingletonProject).toString();
    if (!identifier.isEmpty()) {
        VLMProjectInfo* named = context_->projectWithPrimaryKey(identifier);
        if (isUsableSingletonProject(named, context_))
            return named;
    }
    if (!createIfMissing)
        return nullptr;
    if (store_->isReadOnly()) {
        platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorReadOnly,
                                                           VLMTr::tr("The database is open read-only, so no project can be made in it.")));
        return nullptr;
    }
    // The step stays in scope until the return, so the project is made, named and recorded in the
    // settings while it is open.
    vlm_task_detail::UndoStep step(context_, VLMTr::tr("New Project"));
    VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, context_);
    project->setProjectType(VLMProjectTypeSingleActions);
    project->task()->setName(VLMTr::tr("Miscellaneous"));
    // Recording the identifier lets the next call find this project instead of making another.
    settingWrapper()->setObjectForKey(project->persistentIdentifier(), VLMSettingDefaultSingletonProject);
    return project;
}

bool VLMDataStoreCaches::setDefaultSingletonProject(VLMProjectInfo* project, platform::Error* outError)
{
    // Null clears the setting, so that no project is the default.
    if (!project) {
        settingWrapper()->removeObjectForKey(VLMSettingDefaultSingletonProject);
        return true;
    }
    if (!isLive(project) || project->editingContext() != context_ || !project->containsSingletonActions())
        return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorNotASingleActionsProject,
                                                                  VLMTr::tr("Only a single-actions list of this database can take the inbox’s items.")));
    settingWrapper()->setObjectForKey(project->persistentIdentifier(), VLMSettingDefaultSingletonProject);
    return true;
}

// ---- date formatters ----

struct VLMDataStoreCaches::DateFormatters {
    // The locale, first weekday and time zone the kept formatters were made in.
    QString environment;
    // Formatters are shared and constant: emptying this table leaves those already handed out
    // usable, but their holders keep the old behaviour until they ask again.
    QHash<VLMDateFormatterConfiguration, std::shared_ptr<const VLMDateFormatter>> formatters;
    std::vector<VLMSettingObservation> defaultTimeObservations;
    // What the formatters' clocks read; they fall back to the system clock once these caches are gone.
    std::shared_ptr<VLMEditingContext*> context;
};

namespace {

// Joins into one string what affects how dates read, so a single comparison detects a change. With
// weeks starting on Monday and the zone of Berlin it ends in "|1|Europe/Berlin".
QString dateFormatterEnvironment()
{
    const QLocale locale;
    return locale.name() + QLatin1Char('|') + locale.bcp47Name() + QLatin1Char('|') + QString::number(locale.firstDayOfWeek())
           + QLatin1Char('|') + QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

} // namespace

std::shared_ptr<const VLMDateFormatter> VLMDataStoreCaches::dateFormatterWithConfiguration(
    const std::function<void(VLMDateFormatterConfiguration&)>& configure)
{
    // An empty `configure` is allowed and gives the formatter of the default configuration.
    VLMDateFormatterConfiguration configuration;
    if (configure)
        configure(configuration);
    return dateFormatterWithConfiguration(configuration);
}

std::shared_ptr<const VLMDateFormatter> VLMDataStoreCaches::dateFormatterWithConfiguration(
    const VLMDateFormatterConfiguration& configuration)
{
    // Runs on the first request only, so the settings are observed once, however many formatters
    // are made.
    if (!dateFormatters_) {
        dateFormatters_ = std::make_shared<DateFormatters>();
        dateFormatters_->context = std::make_shared<VLMEditingContext*>(context_);
        // A new default time shows and reads dates differently: the formatters made with the old one go.
        if (VLMSettingWrapper* settings = settingWrapper()) {
            for (const QString& setting : {VLMSettingTaskDefaultDueTime, VLMSettingTaskDefaultStartTime, VLMSettingTaskDefaultPlannedTime}) {
                dateFormatters_->defaultTimeObservations.push_back(settings->addObserverForSettingNamed(setting, [this](const QVariant&) {
                    // Emptied before the notification is posted, so a listener that asks again at
                    // once gets formatters made with the new default time.
                    dateFormatters_->formatters.clear();
                    platform::NotificationCenter::defaultCenter().postNotification(VLMDataStoreCachesDateFormattersDidChangeNotification, this);
                }));
            }
        }
    }
    DateFormatters& kept = *dateFormatters_;
    // Nothing announces a new locale or time zone to the model: each request compares them.
    const QString environment = dateFormatterEnvironment();
    // This comes before the lookup, which would otherwise return a formatter made for the previous
    // locale or zone. On the first request the kept string is empty, so it is simply filled in.
    if (environment != kept.environment) {
        kept.formatters.clear();
        kept.environment = environment;
    }
    if (const auto it = kept.formatters.constFind(configuration); it != kept.formatters.constEnd())
        return *it;
    // The clock holds the shared context pointer weakly. A formatter can outlive these caches;
    // lock() then fails and the system clock is read, instead of a context that may be gone.
    auto clock = [context = std::weak_ptr<VLMEditingContext*>(kept.context)] {
        const auto alive = context.lock();
        return alive && *alive ? (*alive)->now() : QDateTime::currentDateTimeUtc();
    };
    // The default time is read once, here, which is why a change of those settings has to empty
    // the table.
    auto formatter = std::make_shared<const VLMDateFormatter>(
        configuration, VLMDefaultTimeForDateKey(configuration.propertyName, settingWrapper()), std::move(clock), QLocale());
    kept.formatters.insert(configuration, formatter);
    return formatter;
}

// Gives twelve formatters: three dates, each with the four combinations of relative day names and
// current reference date. They come from the kept table, so repeated calls reuse them until it is
// emptied.
std::vector<std::shared_ptr<const VLMDateFormatter>> VLMDataStoreCaches::dateColumnMeasurementFormatters()
{
    std::vector<std::shared_ptr<const VLMDateFormatter>> formatters;
    for (const QString& key : {VLMTaskDateToStart, VLMTaskDateDue, VLMTaskDateCompleted}) {
        for (const auto& [relative, referenceNow] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
            VLMDateFormatterConfiguration configuration;
            configuration.setPropertyName(key);
            configuration.setUsesRelativeDayNames(relative);
            configuration.setUsesCurrentDateAsAutomaticStylingReferenceDate(referenceNow);
            formatters.push_back(dateFormatterWithConfiguration(configuration));
        }
    }
    return formatters;
}
