#pragma once
// The children of a folder (none = the top of the library) as lists in
// outline order, and insertions into them. Projects and folders share one
// order among their siblings ("sections"); a project's place is its root
// action's rank. Every insertion is one change of the editing context (undo,
// observation) and moves the object when it already stands elsewhere.

#include "Platform/Error.h"
#include "VellocModel/VLMErrors.h"

#include <QString>
#include <optional>
#include <vector>

class TDOObject;
class VLMEditingContext;
class VLMFolder;
class VLMProjectInfo;

// A refused insertion (wrong kind, a folder into its own contents, another
// database, a deleted object, an index past the end) fails with
// VLMErrorDomain VLMErrorRefusedInsertion.

std::vector<VLMProjectInfo*> VLMFolderChildProjects(const VLMEditingContext* context, const VLMFolder* folder);
std::vector<VLMFolder*> VLMFolderChildFolders(const VLMEditingContext* context, const VLMFolder* folder);
// Folders and projects (as their project information) in one rank order.
std::vector<TDOObject*> VLMFolderChildSections(const VLMEditingContext* context, const VLMFolder* folder);
// The order of VLMFolderChildSections among siblings: by rank, then by
// persistent identifier (so equal ranks still give one order).
bool VLMFolderSectionPrecedes(const TDOObject* a, const TDOObject* b);

// At the end, or before the `index`-th child of that list (index == size: the end).
bool VLMFolderInsertInChildProjects(VLMEditingContext* context, VLMFolder* folder, VLMProjectInfo* project,
                                    platform::Error* outError = nullptr);
bool VLMFolderInsertInChildProjectsAtIndex(VLMEditingContext* context, VLMFolder* folder, VLMProjectInfo* project,
                                           size_t index, platform::Error* outError = nullptr);
bool VLMFolderInsertInChildFolders(VLMEditingContext* context, VLMFolder* folder, VLMFolder* child,
                                   platform::Error* outError = nullptr);
bool VLMFolderInsertInChildFoldersAtIndex(VLMEditingContext* context, VLMFolder* folder, VLMFolder* child,
                                          size_t index, platform::Error* outError = nullptr);
// A section is a folder or a project (its information or its root action).
bool VLMFolderInsertInChildSections(VLMEditingContext* context, VLMFolder* folder, TDOObject* section,
                                    platform::Error* outError = nullptr);
bool VLMFolderInsertInChildSectionsAtIndex(VLMEditingContext* context, VLMFolder* folder, TDOObject* section,
                                           size_t index, platform::Error* outError = nullptr);

// Lookups by identifier anywhere in the database (the folder is not consulted).
// Nothing found: none, with TDOErrorDomain TDOErrorMissingObject.
VLMProjectInfo* VLMFolderChildProjectWithUniqueID(const VLMEditingContext* context, const VLMFolder* folder,
                                                  const QString& identifier, platform::Error* outError = nullptr);
VLMFolder* VLMFolderChildFolderWithUniqueID(const VLMEditingContext* context, const VLMFolder* folder,
                                            const QString& identifier, platform::Error* outError = nullptr);
// A project (its information) or folder; nullptr inside the optional when the
// identifier names an object of another kind; none when nothing has it.
std::optional<TDOObject*> VLMFolderChildSectionWithUniqueID(const VLMEditingContext* context, const VLMFolder* folder,
                                                            const QString& identifier, platform::Error* outError = nullptr);
