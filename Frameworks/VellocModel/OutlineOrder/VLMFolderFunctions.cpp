// Folder children and insertions.
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/VLMTr.h"

#include <QSet>
#include <algorithm>

namespace {

// Lists the folders and projects inside a folder or at the top level, inserts into those lists,
// and finds folders and projects by identifier. The public insertions funnel through one helper
// for each kind of list, which runs the common checks, reads the current children and hands over
// to a single move routine. Positions count within the list of the kind asked for, while the move
// also receives the merged list of folders and projects, since both share one rank order. Failures
// are reported through the optional error argument together with the return value.
qint64 sectionRank(const TDOObject* o)
{
    return o->integerValueForSortKey(VLMNamedObjectRank);
}

void sortSections(std::vector<TDOObject*>& sections)
{
    // std::sort may swap elements that compare equal, so the result is repeatable only because the
    // comparison falls back to the identifier when ranks tie.
    std::sort(sections.begin(), sections.end(), &VLMFolderSectionPrecedes);
}

// Nothing is filtered here, so positions in the result match those in the given list, which
// insertion indexes rely on.
template <typename T>
std::vector<TDOObject*> asObjects(const std::vector<T*>& list)
{
    return {list.begin(), list.end()};
}

// Callers return this result directly as their own failure result, so each refusal both fills the
// error and ends the insertion.
bool refuse(platform::Error* outError, const QString& description)
{
    return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorRefusedInsertion, description));
}

// Accepts null because the refusals below may have to describe an object that was never given.
QString describe(const TDOObject* o)
{
    return o ? o->shortDescription() : QStringLiteral("nothing");
}

QString folderName(const VLMFolder* folder)
{
    return folder ? QStringLiteral("“%1”").arg(folder->displayName()) : VLMTr::tr("the top level");
}

// Checks common to every insertion; the kind of the object is checked by the caller.
bool checkInsertion(VLMEditingContext* context, VLMFolder* folder, TDOObject* object, platform::Error* outError)
{
    // The null tests for context and object come first, since the database comparison further down
    // dereferences the object.
    if (!context)
        return refuse(outError, VLMTr::tr("Cannot insert %1: no database was given.").arg(describe(object)));
    if (!object || object->hasBeenDeletedOrInvalidated())
        return refuse(outError, VLMTr::tr("Cannot insert %1 into %2: it has been deleted.").arg(describe(object), folderName(folder)));
    // A null folder means the top level of the given context, so only the object has to match
    // then.
    if (object->editingContext() != context || (folder && folder->editingContext() != context))
        return refuse(outError, VLMTr::tr("Cannot insert %1 into %2: it belongs to another database.").arg(describe(object), folderName(folder)));
    if (folder && folder->hasBeenDeletedOrInvalidated())
        return refuse(outError, VLMTr::tr("Cannot insert %1 into a deleted folder.").arg(describe(object)));
    return true;
}

// Moves `object` into `folder` before the `index`-th of `list` (the children
// of one kind), keeping the other children of the folder where they are.
bool insertAt(VLMEditingContext* context, VLMFolder* folder, TDOObject* object, std::optional<size_t> index,
              const std::vector<TDOObject*>& list, platform::Error* outError)
{
    // No index means the end. With three children the accepted positions run from 0 to 3, where 3
    // appends, and 4 is refused. The list was read before the move, so an object that already
    // stands in this folder is counted in it.
    const size_t at = index.value_or(list.size());
    if (at > list.size())
        return refuse(outError, VLMTr::tr("Cannot insert %1 into %2 at position %3: there are only %4.")
                                    .arg(describe(object), folderName(folder)).arg(at).arg(list.size()));
    // The index refers to `list`, but ranks are shared by both kinds, so the move needs all the
    // siblings too. With sections F1, P1, F2, P2, inserting a project at index 1 of the projects
    // means before P2, although P2 is fourth among the sections.
    const std::vector<TDOObject*> all = VLMFolderChildSections(context, folder);
    // A false result is reported as a folder going into its own contents; the other reasons for
    // refusal have been dealt with before this point.
    if (!TDOObject::moveObjects({object}, at, folder, VLMFolderEntityName, list, all, VLMNamedObjectRank))
        return refuse(outError, VLMTr::tr("Cannot insert %1 into %2: a folder cannot go into itself or its own folders.")
                                    .arg(describe(object), folderName(folder)));
    return true;
}

bool insertProject(VLMEditingContext* context, VLMFolder* folder, VLMProjectInfo* project, std::optional<size_t> index,
                   platform::Error* outError)
{
    if (!checkInsertion(context, folder, project, outError))
        return false;
    // The children are read only after the checks have passed, so a deleted folder or one from
    // another database is never asked for its list.
    return insertAt(context, folder, project, index, asObjects(VLMFolderChildProjects(context, folder)), outError);
}

bool insertFolder(VLMEditingContext* context, VLMFolder* folder, VLMFolder* child, std::optional<size_t> index,
                  platform::Error* outError)
{
    if (!checkInsertion(context, folder, child, outError))
        return false;
    return insertAt(context, folder, child, index, asObjects(VLMFolderChildFolders(context, folder)), outError);
}

bool insertSection(VLMEditingContext* context, VLMFolder* folder, TDOObject* section, std::optional<size_t> index,
                   platform::Error* outError)
{
    // The section list holds project information, not root actions, so a root action is exchanged
    // for its information before the kind is tested and the object moved.
    if (section && isProjectInfoTask(section))
        section = static_cast<VLMTask*>(section)->projectInfo();
    // A null section passes this test and is refused by checkInsertion, which can describe it.
    if (section && !isFolder(section) && section->entityName() != VLMProjectInfoEntityName)
        return refuse(outError, VLMTr::tr("Cannot insert %1 into %2: only folders and projects go there.")
                                    .arg(describe(section), folderName(folder)));
    if (!checkInsertion(context, folder, section, outError))
        return false;
    // Here the list is the merged one, so the index counts folders and projects together: with
    // sections F1, P1, F2, index 2 means before F2.
    return insertAt(context, folder, section, index, VLMFolderChildSections(context, folder), outError);
}

// Gives null for a missing context, an unknown identifier and a deleted object alike, so callers
// need a single test. They cast the result by the entity name they passed in, so the two have to
// agree.
TDOObject* liveLookup(const VLMEditingContext* context, const QString& entityName, const QString& identifier)
{
    TDOObject* o = context ? context->objectWithPersistentIdentifier(entityName, identifier) : nullptr;
    return o && !o->hasBeenDeletedOrInvalidated() ? o : nullptr;
}

// The editing context's missing-object error.
void missing(const QString& entityName, const QString& identifier, platform::Error* outError)
{
    platform::setError(outError, platform::Error(TDOErrorDomain, TDOErrorMissingObject,
                                                 {{platform::LocalizedDescriptionKey,
                                                   VLMTr::tr("No %1 has the identifier “%2”.").arg(entityName, identifier)},
                                                  {QStringLiteral("causedByMissingObject"), true}}));
}

} // namespace

// A given folder answers by itself and the context is not looked at; the context matters only for
// the top level, where a null one gives an empty list.
std::vector<VLMProjectInfo*> VLMFolderChildProjects(const VLMEditingContext* context, const VLMFolder* folder)
{
    if (folder)
        return folder->childProjects();
    return context ? context->topLevelProjects() : std::vector<VLMProjectInfo*>{};
}

std::vector<VLMFolder*> VLMFolderChildFolders(const VLMEditingContext* context, const VLMFolder* folder)
{
    if (folder)
        return folder->childFolders();
    return context ? context->topLevelFolders() : std::vector<VLMFolder*>{};
}

bool VLMFolderSectionPrecedes(const TDOObject* a, const TDOObject* b)
{
    // Ranks decide first: 2 precedes 5 whatever the identifiers are. With equal ranks, identifier
    // “a” precedes “b”. Two distinct siblings thus compare equal only if both values match, which
    // keeps this a valid ordering for std::sort.
    const qint64 ra = sectionRank(a), rb = sectionRank(b);
    return ra != rb ? ra < rb : a->persistentIdentifier() < b->persistentIdentifier();
}

std::vector<TDOObject*> VLMFolderChildSections(const VLMEditingContext* context, const VLMFolder* folder)
{
    // The two kinds are simply joined here, folders first; the sort below interleaves them by
    // rank, so the joining order does not show in the result.
    std::vector<TDOObject*> out = asObjects(VLMFolderChildFolders(context, folder));
    for (VLMProjectInfo* p : VLMFolderChildProjects(context, folder))
        out.push_back(p);
    sortSections(out);
    return out;
}

bool VLMFolderInsertInChildProjects(VLMEditingContext* context, VLMFolder* folder, VLMProjectInfo* project, platform::Error* outError)
{
    // std::nullopt asks for the end of the list, whose size is not known until the helper has read
    // it.
    return insertProject(context, folder, project, std::nullopt, outError);
}

bool VLMFolderInsertInChildProjectsAtIndex(VLMEditingContext* context, VLMFolder* folder, VLMProjectInfo* project, size_t index,
                                           platform::Error* outError)
{
    return insertProject(context, folder, project, index, outError);
}

bool VLMFolderInsertInChildFolders(VLMEditingContext* context, VLMFolder* folder, VLMFolder* child, platform::Error* outError)
{
    return insertFolder(context, folder, child, std::nullopt, outError);
}

bool VLMFolderInsertInChildFoldersAtIndex(VLMEditingContext* context, VLMFolder* folder, VLMFolder* child, size_t index,
                                          platform::Error* outError)
{
    return insertFolder(context, folder, child, index, outError);
}

bool VLMFolderInsertInChildSections(VLMEditingContext* context, VLMFolder* folder, TDOObject* section, platform::Error* outError)
{
    // The end here is the end of the merged list, so the section lands after the last sibling of
    // either kind.
    return insertSection(context, folder, section, std::nullopt, outError);
}

bool VLMFolderInsertInChildSectionsAtIndex(VLMEditingContext* context, VLMFolder* folder, TDOObject* section, size_t index,
                                           platform::Error* outError)
{
    return insertSection(context, folder, section, index, outError);
}

VLMProjectInfo* VLMFolderChildProjectWithUniqueID(const VLMEditingContext* context, const VLMFolder*,
                                                  const QString& identifier, platform::Error* outError)
{
    // The lookup is by entity name, so an identifier that belongs to a folder or an action counts
    // as missing here.
    if (TDOObject* o = liveLookup(context, VLMProjectInfoEntityName, identifier))
        return static_cast<VLMProjectInfo*>(o);
    missing(VLMProjectInfoEntityName, identifier, outError);
    return nullptr;
}

VLMFolder* VLMFolderChildFolderWithUniqueID(const VLMEditingContext* context, const VLMFolder*,
                                            const QString& identifier, platform::Error* outError)
{
    if (TDOObject* o = liveLookup(context, VLMFolderEntityName, identifier))
        return static_cast<VLMFolder*>(o);
    missing(VLMFolderEntityName, identifier, outError);
    return nullptr;
}

std::optional<TDOObject*> VLMFolderChildSectionWithUniqueID(const VLMEditingContext* context, const VLMFolder*,
                                                            const QString& identifier, platform::Error* outError)
{
    // Folders are tried before project information. Callers have three outcomes to tell apart: an
    // optional with an object, an optional holding null, and an empty optional. Testing only
    // whether the optional has a value does not prove that there is an object to use.
    if (TDOObject* o = liveLookup(context, VLMFolderEntityName, identifier))
        return o;
    if (TDOObject* o = liveLookup(context, VLMProjectInfoEntityName, identifier))
        return o;
    // Found as something else (an action, a tag...): the null value, not nothing.
    if (context)
        for (const auto& entity : context->model()->entities())
            if (liveLookup(context, entity->name(), identifier))
                return static_cast<TDOObject*>(nullptr);
    // Reached when no entity has a live object with this identifier, and also when the context is
    // null. This is the only outcome that sets the error; an identifier of another kind returns
    // before it.
    missing(VLMTr::tr("project or folder"), identifier, outError);
    return std::nullopt;
}
