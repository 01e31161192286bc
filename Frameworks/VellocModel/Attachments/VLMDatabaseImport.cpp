// Importing another database package into an open store (see the header).
#include "VellocModel/Attachments/VLMDatabaseImport.h"

#include "Platform/UndoManager.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Notes/VLMNoteAttachmentRemapping.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/VLMTr.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// The import stores its repair report on the target's editing context under this key, and
// resurrectionRepairsAfterLastImport reads it back with an unchecked static cast. Nothing but a
// VLMImportRepairReport may be stored under it.
const QString reportExtensionKey = QStringLiteral("VLMDatabaseImport.lastRepairReport");

// An empty path adds no file path entry to the error, so a receiver must not count on finding
// VLMErrorFilePathKey.
platform::Error importError(const QString& description, const QString& path)
{
    platform::Error error = platform::Error::make(VLMErrorDomain, VLMErrorImportFailed, description);
    return path.isEmpty() ? error : error.withUserInfoValue(VLMErrorFilePathKey, path);
}

// Accepts both a "file:" URL and a plain path. Text without that prefix is returned unchanged, so
// percent signs in a plain path are not decoded.
QString localPath(const QString& url)
{
    if (url.startsWith(QLatin1String("file:")))
        return QUrl(url).toLocalFile();
    return url;
}

// Null counts as not live, so callers can pass an unchecked pointer.
bool isLive(const TDOObject* object) { return object && !object->hasBeenDeletedOrInvalidated(); }

// A reference to a deleted or invalidated object gives null, just like a reference that was never
// set. Where the two cases must be told apart, place also asks hasStoredValue.
TDOObject* liveReference(const TDOObject* object, int index)
{
    TDOObject* d = object->referenceValue(index);
    return isLive(d) ? d : nullptr;
}

qint64 sortRank(const TDOObject* object) { return object->integerValueForSortKey(VLMNamedObjectRank); }

// Equal ranks fall back to the persistent identifier. Objects gathered in entity or hash order
// therefore get one definite order before new ranks are handed out.
void sortByRank(std::vector<TDOObject*>& objects)
{
    std::stable_sort(objects.begin(), objects.end(), [](const TDOObject* a, const TDOObject* b) {
        const qint64 ra = sortRank(a), rb = sortRank(b);
        return ra != rb ? ra < rb : a->persistentIdentifier() < b->persistentIdentifier();
    });
}

// Carries one import from source to target, as a series of steps that each rely on the state left
// by the one before: plan, copyAttachmentData, insertObjects, copyValues, place, restoreDates. It
// holds raw pointers to both stores and their objects, so both stores must outlive it.
class Import {
public:
    Import(VLMXMLDataStore* target, VLMXMLDataStore* source) : target_(target), source_(source) {}

    VLMEditingContext* targetContext() const { return target_->editingContext(); }
    VLMEditingContext* sourceContext() const { return source_->editingContext(); }

    // Decides what is imported and how, touching nothing in the target.
    void plan(VLMContext* tagsContainer)
    {
        const TDOModel& model = *sourceContext()->model();
        // Walking the entities in model order fixes the order of sources_, which insertObjects
        // depends on. keep also counts what it rejects, so it must run just once for each object.
        for (const auto& entity : model.entities()) {
            // The database's own settings stay those of the target.
            if (entity->name() == VLMSettingEntityName)
                continue;
            for (TDOObject* o : sourceContext()->registeredObjects(entity->name()))
                if (keep(o))
                    sources_.push_back(o);
        }
        // Runs once sources_ is complete, and while the target holds only its own tags, so no
        // imported tag can be mistaken for an existing one.
        planTagMerges(tagsContainer);
    }

    // Copies the attachments' bytes; false (with every copied file removed) when one cannot be read or written.
    bool copyAttachmentData(platform::Error* outError)
    {
        for (TDOObject* o : sources_) {
            if (o->entityName() != VLMAttachmentEntityName)
                continue;
            const QString id = static_cast<VLMAttachment*>(o)->dataIdentifier();
            // Several attachments may share one data identifier. The first one copies the bytes
            // and the others find the identifier in the map, so shared data is stored once.
            if (id.isEmpty() || newDataIdentifiers_.contains(id))
                continue;
            platform::Error error;
            std::optional<QByteArray> data = source_->attachmentData(id, &error);
            // The store step is skipped when reading failed. Either failure leaves stored empty,
            // and whether data is set then tells an unreadable source file from a failed write,
            // which selects the message below.
            std::optional<QString> stored = data ? target_->storeAttachmentData(*data, &error) : std::nullopt;
            if (!stored) {
                removeCopiedData();
                const QString description = data ? VLMTr::tr("The attachments of “%1” could not be copied into “%2”.")
                                                       .arg(source_->path(), target_->path())
                                                 : VLMTr::tr("“%1” cannot be imported: one of its attachment files is missing or damaged.")
                                                       .arg(source_->path());
                return platform::setError(outError, importError(description, source_->path()).withUnderlyingError(error));
            }
            // The target chooses its own identifier for the bytes, so the pair is kept for
            // copyValues to translate the attachment's stored value.
            newDataIdentifiers_.insert(id, *stored);
        }
        return true;
    }

    // Depends on newDataIdentifiers_ listing just the files stored so far. Failures to remove a
    // file are ignored, because the error that stopped the copying is the one worth reporting.
    void removeCopiedData()
    {
        // Made by this import a moment ago and referenced by nothing.
        for (const QString& id : std::as_const(newDataIdentifiers_))
            VLMPackage::removeFile(VLMPackage::attachmentsDirectory(target_->path()) + QLatin1Char('/') + id, nullptr);
        newDataIdentifiers_.clear();
    }

    // Creates empty objects for the whole selection before any value is copied. References can
    // point forwards or in circles, so copyValues needs a counterpart to exist for each object it
    // may meet.
    void insertObjects()
    {
        // Actions come before their project information in the model's
        // entity order, so a project's information can take its action's new identifier.
        for (TDOObject* o : sources_) {
            // A merged tag gets no copy. The existing tag stands in for it, and later steps
            // recognise this by finding nothing in copies_.
            if (merged_.contains(o))
                continue;
            // Stays empty for everything except project information, leaving the choice of
            // identifier to the insertion call.
            QString id;
            // keep admitted this object only with a live task, and the task's copy must already be
            // in copies_. If tasks came later in sources_, the lookup would give null and be
            // dereferenced.
            if (o->entityName() == VLMProjectInfoEntityName)
                id = copies_.value(static_cast<VLMProjectInfo*>(o)->task())->persistentIdentifier();
            TDOObject* copy = targetContext()->insertNewObjectForEntityForName(o->entityName(), id);
            copies_.insert(o, copy);
        }
        // The identifier map must be filled before copyValues, which uses it to rewrite attachment
        // references in notes. It is also handed to the caller at the end.
        for (auto it = copies_.constBegin(); it != copies_.constEnd(); ++it)
            newIdentifiers_.insert(it.key()->persistentIdentifier(), it.value()->persistentIdentifier());
        // Merged tags are mapped too, to the identifier of the existing tag, so a caller can
        // follow an original identifier whether its tag was copied or merged.
        for (auto it = merged_.constBegin(); it != merged_.constEnd(); ++it)
            newIdentifiers_.insert(it.key()->persistentIdentifier(), it.value()->persistentIdentifier());
    }

    // Gives the target object that stands for a source object, or null when there is none. Null
    // input also gives null, so the result of liveReference can be passed straight in.
    TDOObject* counterpart(TDOObject* source) const
    {
        if (TDOObject* m = merged_.value(source))
            return m;
        return copies_.value(source);
    }

    // Fills the copies attribute by attribute. Existing tags that absorbed a source tag are not
    // written to, so their own values win over the imported ones.
    void copyValues()
    {
        for (TDOObject* o : sources_) {
            TDOObject* copy = copies_.value(o);
            if (!copy)
                continue;
            const int styledNote = VLMStyledNoteAttributeIndex(o->entity());
            for (const TDOAttribute& a : o->entity()->attributes()) {
                // The two dates are left to restoreDates. Attributes without a stored value are
                // skipped, so the copy keeps whatever it was created with.
                if (a.index == VLMObject::DateAddedIndex || a.index == VLMObject::DateModifiedIndex || !o->hasStoredValue(a.index))
                    continue;
                // A reference is translated to the target's object. If the source points at
                // something dead, the attribute stays unset on the copy, and place later repairs
                // the containers among these.
                if (a.type == TDOAttributeType::Reference) {
                    TDOObject* d = counterpart(liveReference(o, a.index));
                    if (d)
                        copy->setStoredValue(a.index, TDOObject::referenceVariant(d));
                } else if (a.index == VLMAttachment::DataIdentifierIndex && o->entityName() == VLMAttachmentEntityName) {
                    copy->setStoredValue(a.index, newDataIdentifiers_.value(o->storedValue(a.index).toString()));
                } else if (a.index == styledNote) {
                    // Styled notes name attachments by identifier inside their text, so a plain
                    // copy would still point at the source's objects.
                    copy->setStoredValue(a.index, VLMNoteXMLWithRemappedAttachments(o->storedValue(a.index).toString(), newIdentifiers_));
                } else {
                    copy->setStoredValue(a.index, o->storedValue(a.index));
                }
            }
        }
    }

    // Places the top-level objects and repairs those whose container was missing.
    void place(VLMFolder* sectionsContainer, size_t sectionsIndex, const std::vector<TDOObject*>& sectionSiblings,
               VLMContext* tagsContainer, size_t tagsIndex, const std::vector<TDOObject*>& tagSiblings,
               std::vector<TDOObject*>* topSections, std::vector<TDOObject*>* topTags)
    {
        // These collect copies, not source objects, and only those whose rank must be recomputed.
        // Anything inside an imported container keeps its copied parent and rank.
        std::vector<TDOObject*> inbox, sections, tags;
        QHash<TDOObject*, std::vector<TDOObject*>> underMergedTags;
        for (TDOObject* o : sources_) {
            TDOObject* copy = copies_.value(o);
            if (!copy)
                continue;
            const QString& entity = o->entityName();
            if (entity == VLMTaskEntityName) {
                auto* t = static_cast<VLMTask*>(o);
                // An action with project information is positioned through that information, and
                // one with a live parent through the parent. Neither belongs in the inbox list.
                if (t->projectInfo() || liveReference(t, VLMTask::ParentIndex))
                    continue;
                if (!t->isInInbox()) {
                    // Neither in a project, a group nor the inbox: shown nowhere, so it goes to the inbox.
                    copy->setStoredValue(VLMTask::InInboxIndex, true);
                    report_->addReparentedObject(copy);
                }
                inbox.push_back(copy);
            } else if (entity == VLMProjectInfoEntityName || entity == VLMFolderEntityName) {
                const int index = entity == VLMFolderEntityName ? int(VLMFolder::ParentIndex) : int(VLMProjectInfo::FolderIndex);
                if (liveReference(o, index))
                    continue;
                // A stored value with no live object behind it means the container was lost, which
                // is a repair. No stored value means the item was at the top level already, so
                // moving it to the chosen container is not reported.
                if (o->hasStoredValue(index))
                    report_->addReparentedObject(copy);
                // A null container stands for the top level of the target.
                copy->setStoredValue(index, TDOObject::referenceVariant(sectionsContainer));
                sections.push_back(copy);
            } else if (entity == VLMContextEntityName) {
                TDOObject* parent = liveReference(o, VLMContext::ParentIndex);
                // The copy already refers to the existing tag, because copyValues resolved its
                // parent through counterpart. What remains is its rank among that tag's children.
                // For example, if "Home" was merged but its child "Garden" was not, the new
                // "Garden" is listed here under the existing "Home".
                if (parent && merged_.contains(parent)) {
                    underMergedTags[merged_.value(parent)].push_back(copy);
                    if (topTags)
                        topTags->push_back(copy);
                    continue;
                }
                // A tag whose parent was copied too moves along with it, and keeps its place
                // there.
                if (parent)
                    continue;
                if (o->hasStoredValue(VLMContext::ParentIndex))
                    report_->addReparentedObject(copy);
                copy->setStoredValue(VLMContext::ParentIndex, TDOObject::referenceVariant(tagsContainer));
                tags.push_back(copy);
            }
        }

        // Each list is sorted by the ranks copied from the source before those ranks are
        // overwritten, which keeps the imported items in their original relative order.
        sortByRank(inbox);
        appendAfterLastChild(inbox, nullptr, VLMTaskEntityName);
        sortByRank(sections);
        placeAmongSiblings(sections, sectionsContainer, VLMFolderEntityName, sectionsIndex, sectionSiblings);
        sortByRank(tags);
        placeAmongSiblings(tags, tagsContainer, VLMContextEntityName, tagsIndex, tagSiblings);
        for (auto it = underMergedTags.begin(); it != underMergedTags.end(); ++it) {
            sortByRank(it.value());
            appendAfterLastChild(it.value(), it.key(), VLMContextEntityName);
        }
        // Assigns ranks to links of merged tags only. Links to copied tags keep the source ranks,
        // since no older links compete with them.
        placeLinksOfMergedTags();

        if (topSections)
            topSections->insert(topSections->end(), sections.begin(), sections.end());
        if (topTags) {
            // Top-most new tags in the order they now have.
            topTags->insert(topTags->begin(), tags.begin(), tags.end());
        }
    }

    void restoreDates()
    {
        // Last, since every other change stamps the modification date.
        for (auto it = copies_.constBegin(); it != copies_.constEnd(); ++it) {
            auto* copy = static_cast<VLMObject*>(it.value());
            const auto* original = static_cast<const VLMObject*>(it.key());
            if (original->dateAdded().isValid())
                copy->setDateAdded(original->dateAdded());
            if (original->dateModified().isValid())
                copy->setDateModified(original->dateModified());
        }
    }

    const QHash<QString, QString>& newIdentifiers() const { return newIdentifiers_; }
    std::shared_ptr<VLMImportRepairReport> report() const { return report_; }

private:
    // Whether an object can come along: a link, alarm or attachment needs what it belongs to.
    bool keep(TDOObject* o)
    {
        const QString& entity = o->entityName();
        bool ok = true;
        if (entity == VLMTaskToTagEntityName)
            ok = liveReference(o, VLMTaskToTag::TaskIndex) && liveReference(o, VLMTaskToTag::TagIndex);
        else if (entity == VLMProjectInfoEntityName)
            ok = liveReference(o, VLMProjectInfo::TaskIndex) != nullptr;
        else if (entity == VLMAlarmEntityName)
            ok = liveReference(o, VLMAlarm::TaskIndex) != nullptr;
        else if (entity == VLMAttachmentEntityName)
            ok = liveReference(o, VLMAttachment::OwnerIndex) != nullptr;
        if (!ok)
            report_->noteDroppedObject();
        return ok;
    }

    // Source tags whose name path below the top level matches an existing
    // tag's below the tags container, parents first.
    void planTagMerges(VLMContext* tagsContainer)
    {
        std::vector<VLMContext*> sourceTags;
        for (TDOObject* o : sources_)
            if (o->entityName() == VLMContextEntityName)
                sourceTags.push_back(static_cast<VLMContext*>(o));
        // Counts live ancestors: a top-level tag gives 0, its child 1. A tag whose parent is dead
        // also gives 0 and is matched as a top-level one.
        auto depth = [](const VLMContext* t) {
            int d = 0;
            for (const TDOObject* p = liveReference(t, VLMContext::ParentIndex); p; p = liveReference(p, VLMContext::ParentIndex))
                ++d;
            return d;
        };
        // A child can only be judged once its parent's fate is known, so shallower tags must be
        // handled first.
        std::stable_sort(sourceTags.begin(), sourceTags.end(),
                         [&](const VLMContext* a, const VLMContext* b) { return depth(a) < depth(b); });
        // With no existing parent given, the search covers the tags container, or the target's top
        // level when there is no container. Names must match exactly, including case, and the
        // first match wins.
        auto childNamed = [this, tagsContainer](TDOObject* existingParent, const QString& name) -> VLMContext* {
            const std::vector<VLMContext*> children = existingParent ? static_cast<VLMContext*>(existingParent)->childTags()
                                                    : tagsContainer ? tagsContainer->childTags()
                                                                    : targetContext()->topLevelTags();
            for (VLMContext* c : children)
                if (c->name() == name)
                    return c;
            return nullptr;
        };
        for (VLMContext* tag : sourceTags) {
            // Unnamed tags are never merged, since an empty name says nothing about two tags being
            // the same.
            if (tag->name().isEmpty())
                continue;
            TDOObject* parent = liveReference(tag, VLMContext::ParentIndex);
            // Once a tag is to be copied, its whole subtree is copied. With source tags "Work" and
            // "Work / Calls / Urgent" and only "Work" existing, "Work" merges, "Calls" is copied,
            // and "Urgent" is skipped here because "Calls" is not in merged_.
            if (parent && !merged_.contains(parent))
                continue;
            if (VLMContext* existing = childNamed(parent ? merged_.value(parent) : nullptr, tag->name()))
                merged_.insert(tag, existing);
        }
    }

    // Gives the objects ranks 100 apart, after the highest rank already in the container. With
    // existing ranks up to 250, three objects get 350, 450 and 550; in an empty container they get
    // 0, 100 and 200.
    void appendAfterLastChild(const std::vector<TDOObject*>& objects, TDOObject* container, const QString& entityName)
    {
        if (objects.empty())
            return;
        // Found before the new objects take their ranks (they already have their container).
        qint64 rank = std::numeric_limits<qint64>::min();
        if (entityName == VLMContextEntityName) {
            const std::vector<VLMContext*> children = container ? static_cast<VLMContext*>(container)->childTags()
                                                                : targetContext()->topLevelTags();
            for (VLMContext* c : children)
                if (!isNew(c))
                    rank = std::max(rank, c->rank());
        } else if (entityName == VLMTaskEntityName) {
            for (VLMTask* t : targetContext()->inboxTasks())
                if (!isNew(t))
                    rank = std::max(rank, t->rank());
        } else {
            // Folders and projects are listed together in one order, so the highest rank must be
            // sought among both kinds.
            const auto* folder = static_cast<VLMFolder*>(container);
            for (VLMFolder* f : folder ? folder->childFolders() : targetContext()->topLevelFolders())
                if (!isNew(f))
                    rank = std::max(rank, f->rank());
            for (VLMProjectInfo* p : folder ? folder->childProjects() : targetContext()->topLevelProjects())
                if (!isNew(p))
                    rank = std::max(rank, sortRank(p));
        }
        // The smallest qint64 marks that no existing child was found. It must be tested before
        // adding, or an empty container would start at a huge negative rank.
        rank = rank == std::numeric_limits<qint64>::min() ? 0 : rank + 100;
        for (TDOObject* o : objects) {
            o->setIntegerValueForSortKey(rank, VLMNamedObjectRank);
            rank += 100;
        }
    }

    void placeAmongSiblings(const std::vector<TDOObject*>& objects, TDOObject* container, const QString& entityName,
                            size_t index, const std::vector<TDOObject*>& siblings)
    {
        if (objects.empty())
            return;
        std::vector<TDOObject*> live;
        // The caller's sibling list may hold dead objects, which cannot serve as neighbours, so
        // only live ones that existed before the import count.
        for (TDOObject* s : siblings)
            if (isLive(s) && !isNew(s))
                live.push_back(s);
        // Without usable siblings the index has nothing to refer to, so the objects go to the end
        // of the container.
        if (live.empty()) {
            appendAfterLastChild(objects, container, entityName);
            return;
        }
        // The index is capped at the number of siblings: 7 with three live siblings becomes 3, the
        // position after the last.
        TDOObject::moveObjects(objects, std::min(index, live.size()), live, VLMNamedObjectRank);
    }

    // Imported actions go after the actions a merged tag already lists.
    void placeLinksOfMergedTags()
    {
        QHash<TDOObject*, std::vector<TDOObject*>> linksByTag;
        for (TDOObject* o : sources_) {
            if (o->entityName() != VLMTaskToTagEntityName)
                continue;
            TDOObject* tag = liveReference(o, VLMTaskToTag::TagIndex);
            // Links whose tag was copied find nothing in merged_ and are left alone.
            if (TDOObject* existing = merged_.value(tag))
                linksByTag[existing].push_back(copies_.value(o));
        }
        const TDOEntity* linkEntity = targetContext()->entityForName(VLMTaskToTagEntityName);
        for (auto it = linksByTag.begin(); it != linksByTag.end(); ++it) {
            // Starting at -100 makes the first link rank 0 when the tag had no links. If the
            // highest existing rank is 200, the imported links get 300, 400 and so on.
            qint64 last = -100;
            for (TDOObject* link : it.key()->objectsReferencing(linkEntity, VLMTaskToTag::TagIndex))
                if (isLive(link) && !isNew(link))
                    last = std::max(last, link->storedValue(VLMTaskToTag::RankInTagIndex).toLongLong());
            // Sorted by the ranks copied from the source, before the loop below replaces them.
            std::vector<TDOObject*>& links = it.value();
            std::stable_sort(links.begin(), links.end(), [](const TDOObject* a, const TDOObject* b) {
                return a->storedValue(VLMTaskToTag::RankInTagIndex).toLongLong() < b->storedValue(VLMTaskToTag::RankInTagIndex).toLongLong();
            });
            for (TDOObject* link : links)
                link->setStoredValue(VLMTaskToTag::RankInTagIndex, QVariant::fromValue<qint64>(last += 100));
        }
    }

    // The cast only serves the lookup, as the set is keyed by non-const pointers. The object is
    // not changed.
    bool isNew(const TDOObject* o) const { return newObjects().contains(const_cast<TDOObject*>(o)); }
    const QSet<TDOObject*>& newObjects() const
    {
        // The set is built on first use and again only if the number of copies differs. This works
        // because insertObjects is the only place that adds copies, and it never removes or
        // replaces one.
        if (newObjects_.size() != copies_.size())
            for (TDOObject* c : std::as_const(copies_))
                newObjects_.insert(c);
        return newObjects_;
    }

    // Both stores are borrowed and never deleted here.
    VLMXMLDataStore* target_;
    VLMXMLDataStore* source_;
    std::vector<TDOObject*> sources_;              // source objects that come along, entity order
    QHash<TDOObject*, TDOObject*> copies_;         // source → new object
    QHash<TDOObject*, TDOObject*> merged_;         // source tag → existing tag
    QHash<QString, QString> newIdentifiers_;       // original identifier → new one
    QHash<QString, QString> newDataIdentifiers_;   // original data identifier → new one
    mutable QSet<TDOObject*> newObjects_;
    // Shared because the report outlives this object: the target's editing context keeps it after
    // the import has finished.
    std::shared_ptr<VLMImportRepairReport> report_ = std::make_shared<VLMImportRepairReport>();
};

// A null container is valid and means the top level. Comparing editing contexts rejects a live
// object of the right kind that belongs to another open database, including the one being
// imported.
bool checkContainer(const TDOObject* container, const QString& entityName, const VLMXMLDataStore* store,
                    platform::Error* outError)
{
    if (!container)
        return true;
    if (isLive(container) && container->entityName() == entityName && container->editingContext() == store->editingContext())
        return true;
    return platform::setError(outError, importError(VLMTr::tr("Cannot import into %1: it is not a live %2 of the database “%3”.")
                                                        .arg(container->shortDescription(),
                                                             entityName == VLMFolderEntityName ? QStringLiteral("folder")
                                                                                               : QStringLiteral("tag"),
                                                             store->path()),
                                                    store->path()));
}

} // namespace

QString VLMImportRepairReport::localizedRepairAlertTitle() const
{
    return VLMTr::tr("Some imported items were repaired.");
}

// Builds up to two sentences, one for moved items and one for dropped ones, joined by a space. The
// result is empty when neither happened, so an empty message means there is nothing to tell.
QString VLMImportRepairReport::localizedRepairAlertMessage() const
{
    QString message;
    if (!reparentedObjects_.empty())
        message = reparentedObjects_.size() == 1
                    ? VLMTr::tr("One item had lost the project, folder or tag it belonged to and was moved to the top level.")
                    : VLMTr::tr("%1 items had lost the project, folder or tag they belonged to and were moved to the top level.")
                          .arg(reparentedObjects_.size());
    if (droppedObjectCount_ > 0) {
        if (!message.isEmpty())
            message += QLatin1Char(' ');
        message += droppedObjectCount_ == 1
                     ? VLMTr::tr("One tag assignment, alarm or attachment whose item was missing could not be imported.")
                     : VLMTr::tr("%1 tag assignments, alarms or attachments whose items were missing could not be imported.")
                           .arg(droppedObjectCount_);
    }
    return message;
}

// Only moved items can be shown, since dropped ones have no object in the target. With drops alone
// the title is empty.
QString VLMImportRepairReport::localizedRepairAlertRevealButtonTitle() const
{
    return reparentedObjects_.empty() ? QString() : VLMTr::tr("Show Repaired Items");
}

bool VLMDatabaseImport::importContentsOfURL(VLMXMLDataStore* store, const QString& url, VLMFolder* sectionsContainer,
                                            size_t sectionsChildIndex, const std::vector<TDOObject*>& existingSectionSiblings,
                                            std::vector<TDOObject*>* topLevelImportedSections, VLMContext* tagsContainer,
                                            size_t tagsChildIndex, const std::vector<TDOObject*>& existingTagSiblings,
                                            std::vector<TDOObject*>* topLevelImportedTags,
                                            QHash<QString, QString>* importedObjectIDsByOriginalObjectIDString,
                                            platform::Error* outError)
{
    const QString path = localPath(url);
    if (!store || !store->isConnected() || store->isReadOnly())
        return platform::setError(outError, importError(VLMTr::tr("“%1” cannot be imported: the database to import into is not open for changes.")
                                                            .arg(path),
                                                        path));
    // Checked before the source is opened, so a wrong container costs no reading and leaves both
    // databases untouched.
    if (!checkContainer(sectionsContainer, VLMFolderEntityName, store, outError)
        || !checkContainer(tagsContainer, VLMContextEntityName, store, outError))
        return false;

    // Read through a store that never writes, so the source is left exactly as it is.
    VLMXMLDataStore source;
    source.setReadOnly(true);
    platform::Error openError;
    VLMDataStoreAttachStatus status;
    // An empty path skips the attach call and leaves openError unset, which is how the message
    // below falls back to saying that no file was named.
    if (path.isEmpty() || !source.attachToExistingFileAtAbsoluteURL(QFileInfo(path).absoluteFilePath(), true, &status, &openError))
        return platform::setError(outError, importError(VLMTr::tr("“%1” cannot be imported: %2")
                                                            .arg(path, openError ? openError.localizedDescription()
                                                                                 : VLMTr::tr("no file was named."))
                                                            .trimmed(),
                                                        path)
                                                .withUnderlyingError(openError));
    source.editingContext()->setSchedulesTimeBoundaries(false);

    Import import(store, &source);
    import.plan(tagsContainer);
    // The last step that can fail, and it comes before the first object is inserted. A failure
    // here returns with no undo group open and no objects added to the target.
    if (!import.copyAttachmentData(outError))
        return false;

    VLMEditingContext* context = store->editingContext();
    platform::UndoManager* undo = context->undoManager();
    // One group around all the changes lets a single undo take back the whole import. No return
    // may be added between here and the matching end, or the group would stay open.
    if (undo)
        undo->beginUndoGrouping();
    std::vector<TDOObject*> sections, tags;
    import.insertObjects();
    import.copyValues();
    import.place(sectionsContainer, sectionsChildIndex, existingSectionSiblings, tagsContainer, tagsChildIndex,
                 existingTagSiblings, &sections, &tags);
    import.restoreDates();
    if (undo) {
        undo->setActionName(QStringLiteral("Import"));
        undo->endUndoGrouping();
    }

    // The output parameters are written only on success, replacing what they held. After a failure
    // the caller's values are unchanged.
    if (topLevelImportedSections)
        *topLevelImportedSections = sections;
    if (topLevelImportedTags)
        *topLevelImportedTags = tags;
    if (importedObjectIDsByOriginalObjectIDString)
        *importedObjectIDsByOriginalObjectIDString = import.newIdentifiers();
    // Replaces the report of an earlier import, even when this one repaired nothing. A failed
    // import never gets here, so the earlier report then remains.
    context->setExtension(reportExtensionKey, import.report());
    source.documentClosed();
    return true;
}

// Gives null without a store or editing context. The returned pointer shares ownership, so the
// report stays valid even if a later import replaces it.
std::shared_ptr<const VLMImportRepairReport> VLMDatabaseImport::resurrectionRepairsAfterLastImport(const VLMXMLDataStore* store)
{
    if (!store || !store->editingContext())
        return nullptr;
    return std::static_pointer_cast<const VLMImportRepairReport>(store->editingContext()->extension(reportExtensionKey));
}
