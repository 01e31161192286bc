#pragma once
// The store's caches: the live fetches and object maps several views of one
// database share, made once per open database on first use.
//
// They hang on the store's editing context (its extension
// VLMDataStoreCachesExtensionKey), so they follow the context the store
// holds: a reopened store gets fresh caches with its fresh context, and the
// caches go with the context (before its objects). They also go when the
// store announces that it closes (VLMXMLDataStoreWillCloseNotification): the
// store knows nothing of them, so the layering keeps the store below fetching.

#include "Platform/Error.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/Fetching/VLMKeyPathDependencies.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

#include <QHash>
#include <QVarLengthArray>
#include <functional>
#include <memory>

class VLMDatabaseCounts;
class VLMDateFormatter;
struct VLMDateFormatterConfiguration;
class VLMEditingContext;
class VLMLiveFetch;
class VLMProjectInfo;
class VLMSettingWrapper;
class VLMTask;
class VLMXMLDataStore;

inline const QString VLMDataStoreCachesExtensionKey = QStringLiteral("VLMDataStoreCaches");

// Persistent identifiers of the cached fetches.
inline const QString VLMLiveFetchIdentifierEmptyTasks = QStringLiteral("org.velloc.Velloc.document.empty_tasks");
inline const QString VLMLiveFetchIdentifierAssignableProjects = QStringLiteral("org.velloc.Velloc.document.assignable_projects");
inline const QString VLMLiveFetchIdentifierAssignableTags = QStringLiteral("org.velloc.Velloc.document.assignable_tags");
inline const QString VLMLiveFetchIdentifierActiveFolders = QStringLiteral("org.velloc.Velloc.document.active_folders");

// Posted (object: the caches) when the cached date formatters were dropped
// because a default time of the database changed: views holding one ask again.
inline const QString VLMDataStoreCachesDateFormattersDidChangeNotification =
    QStringLiteral("VLMDataStoreCachesDateFormattersDidChangeNotification");

// What an inbox item needs before the inbox clean-up moves it out
// (VLMSettingRequiredRelationshipToProcessInboxItem, a database setting).
enum VLMInboxCleanupRequirement : int {
    VLMInboxCleanupNever = 0,             // no clean-up: items stay until moved by hand
    VLMInboxCleanupRequiresProject = 1,   // a project
    VLMInboxCleanupRequiresTag = 2,       // a tag
    VLMInboxCleanupRequirementMask = VLMInboxCleanupRequiresProject | VLMInboxCleanupRequiresTag,
};

// The members of one entity below each source object (none: every member),
// computed when a source is first asked for and then kept up to date from
// the objects-did-change notification: only members the change touches (an
// inserted or deleted member, a changed key its place or membership depends
// on, or everything below a container that moved) are placed again, in the
// sources already asked for. After a reset the maps are asked again.
class VLMCacheManager {
public:
    struct Rules {
        QString memberEntity;
        // Besides being live (none: every live object of the entity).
        std::function<bool(const TDOObject*)> isMember;
        // Every source the member is below (its containers, outermost or not).
        std::function<void(const TDOObject* member, std::vector<const TDOObject*>& sources)> sourcesOf;
        // The candidates below `source` (never none), live or not; isMember decides.
        std::function<void(const TDOObject* source, std::vector<TDOObject*>& candidates)> candidatesUnder;
        // The key paths of the member that its place and membership read.
        QSet<QString> keyPaths;
        // The source a caller's object stands for (none: itself), such as a project's root action for its information.
        std::function<const TDOObject*(const TDOObject*)> sourceFor = nullptr;
    };
    VLMCacheManager(VLMEditingContext* editingContext, Rules rules);
    ~VLMCacheManager();
    VLMCacheManager(const VLMCacheManager&) = delete;
    VLMCacheManager& operator=(const VLMCacheManager&) = delete;

    // The members below `source` (none: all of them); the source itself is not among them.
    TDOObjectSet cacheForSourceObject(const TDOObject* source);
    // How many sources are kept (for tests).
    qsizetype cachedSourceCount() const { return caches_.size(); }

private:
    void objectsDidChange(const platform::Notification& notification);
    void place(TDOObject* member);
    void clear();

    VLMEditingContext* context_;
    Rules rules_;
    const TDOEntity* entity_ = nullptr;
    std::unique_ptr<VLMKeyPathDependencies> dependencies_;
    QHash<const TDOObject*, TDOObjectSet> caches_;                    // source (none: the top) → members
    QHash<TDOObject*, QVarLengthArray<const TDOObject*, 4>> placedIn_; // member → the kept sources holding it
    platform::ObservationToken changes_;
    platform::ObservationToken reset_;
};

class VLMDataStoreCaches {
public:
    // The caches of a connected store, made on first use; none for a store
    // that is not connected.
    static VLMDataStoreCaches* forDataStore(VLMXMLDataStore* store);

    // Made by forDataStore.
    VLMDataStoreCaches(VLMXMLDataStore* store, VLMEditingContext* editingContext);
    ~VLMDataStoreCaches();
    VLMDataStoreCaches(const VLMDataStoreCaches&) = delete;
    VLMDataStoreCaches& operator=(const VLMDataStoreCaches&) = delete;

    VLMXMLDataStore* dataStore() const { return store_; }
    VLMEditingContext* editingContext() const { return context_; }
    VLMSettingWrapper* settingWrapper() const;

    // ---- cached fetches (made on first use) ----
    // Everything in the inbox (VLMTaskInInboxPredicate); its name is "Inbox" until set.
    VLMLiveFetch* inboxTasksFetch();
    // Actions without a name (VLMTaskEmptyActionPredicate).
    VLMLiveFetch* emptyTasksFetch();
    // Projects an action can be given: neither completed nor dropped (on hold ones too).
    VLMLiveFetch* assignableProjectsFetch();
    // Tags an action can be given: not dropped (on hold ones too).
    VLMLiveFetch* assignableTagsFetch();
    // Folders that are not dropped, themselves or through a parent.
    VLMLiveFetch* activeFoldersFetch();
    // The flagged remaining actions (VLMMakeFlaggedActionsLiveFetch): the Flagged content's top level.
    VLMLiveFetch* flaggedActionsFetch();

    // ---- counts (made on first use: one pass over the actions, then kept up change by change) ----
    // The database's available, remaining, flagged, due-soon, overdue and
    // inbox counts, per project and per tag, and the due-soon and overdue
    // sets (Fetching/VLMDatabaseCounts.h).
    VLMDatabaseCounts* databaseCounts();

    // ---- cache managers (made on first use) ----
    // Tags below a tag (none: every tag).
    VLMCacheManager* allTagsCacheManager();
    // Active tags (neither on hold nor dropped, themselves or through a parent) below a tag (none: all of them).
    VLMCacheManager* activeTagsCacheManager();
    // Actions (not projects' root actions) below an action, a group or a project (its root action or its information), at any depth (none: every action).
    VLMCacheManager* allActionsInTasksCacheManager();
    // Projects (ProjectInfo) in a folder, at any depth (none: every project).
    VLMCacheManager* folderToAllProjectInfosCacheManager();
    // Folders below a folder (none: every folder).
    VLMCacheManager* allFoldersCacheManager();

    // ---- the inbox clean-up ----
    // The VLMInboxCleanupRequirement bits of the database (by default a
    // project); a stored value of another kind reads as the default, one with
    // other bits as no clean-up. VLMCleanUpInbox (Fetching/VLMInboxCleanup.h)
    // applies them.
    int requiredRelationshipToProcessInboxItem() const;
    // Stores the bits (others are dropped); undoable like any setting.
    void setRequiredRelationshipToProcessInboxItem(int requirement);
    // Whether the clean-up may move the inbox item out: a clean-up is set and
    // the item has each relationship it asks for (a project it is assigned to, a tag).
    bool inboxItemHasRequiredRelationships(const VLMTask* task) const;
    // The single-actions project the clean-up moves items into: the one the
    // database names, if it is still a remaining single-actions project. With
    // `createIfMissing`, a new one ("Miscellaneous", at the end of the
    // library) is made and named, as one undo step; none otherwise (no
    // error). Creating fails for a read-only store.
    VLMProjectInfo* defaultSingletonProjectCreateIfMissing(bool createIfMissing, platform::Error* outError = nullptr);
    // Names the project (none: forgets it); refused (VLMErrorNotASingleActionsProject)
    // for a project that is not a live single-actions project of this database.
    bool setDefaultSingletonProject(VLMProjectInfo* project, platform::Error* outError = nullptr);

    // ---- date formatters (Fetching/VLMDateFormatter.h) ----
    // The formatter of a configuration, made on first use and answered again
    // for the same configuration while the locale, the local time zone and
    // the database's default times stay as they were; after a change the
    // configuration gets a new formatter. The block sets the configuration up
    // (property name, relative day names, now as reference date).
    std::shared_ptr<const VLMDateFormatter> dateFormatterWithConfiguration(
        const std::function<void(VLMDateFormatterConfiguration&)>& configure);
    std::shared_ptr<const VLMDateFormatter> dateFormatterWithConfiguration(const VLMDateFormatterConfiguration& configuration);
    // The formatters date columns are measured with, twelve: for the defer,
    // due and completion keys in turn, with relative day names; with relative
    // day names and now as reference date; with neither; with now as
    // reference date only.
    std::vector<std::shared_ptr<const VLMDateFormatter>> dateColumnMeasurementFormatters();

private:
    VLMLiveFetch* fetch(std::unique_ptr<VLMLiveFetch>& slot, const std::function<std::unique_ptr<VLMLiveFetch>()>& make);
    struct DateFormatters;
    std::shared_ptr<DateFormatters> dateFormatters_; // made on first use

    VLMXMLDataStore* store_;
    VLMEditingContext* context_;
    std::unique_ptr<VLMLiveFetch> inboxTasks_, emptyTasks_, assignableProjects_, assignableTags_, activeFolders_;
    std::unique_ptr<VLMLiveFetch> flaggedActions_;
    std::unique_ptr<VLMDatabaseCounts> counts_;
    std::unique_ptr<VLMCacheManager> allTags_, activeTags_, allActions_, folderProjects_, allFolders_;
    platform::ObservationToken willClose_;
};
