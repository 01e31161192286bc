// Named objects: name, note and rank, and the names shown for them.
#include "VellocModel/VLMObject.h"
#include "VellocModel/VLMProjectInfo.h"
#include "VellocModel/VLMTask.h"

// ---- named objects ----

QVariant VLMNamedObject::derivedValueForKey(const QString& key) const
{
    if (key == VLMNamedObjectPlainTextNote)
        return plainTextNote();
    if (key == VLMNamedObjectNoteExists)
        return noteExists();
    if (key == VLMNamedObjectHierarchicalName)
        return hierarchicalName();
    // Reached for a key that is not derived here; the keys tested above are the same three that
    // isDerivedKey accepts.
    return {};
}

bool VLMNamedObject::isDerivedKey(const QString& key) const
{
    return key == VLMNamedObjectPlainTextNote || key == VLMNamedObjectNoteExists || key == VLMNamedObjectHierarchicalName;
}

QStringList VLMNamedObject::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    // Both values are computed from the note alone, so a change to the note changes them.
    if (key == VLMNamedObjectPlainTextNote || key == VLMNamedObjectNoteExists)
        return {VLMNamedObjectNote};
    return {};
}

// ---- display names ----

QString VLMNamedObject::displayStringForEmptyNameOfObject() const { return QStringLiteral("Untitled"); }

// Trimming only decides the case: "  " gives the kind's text, while " Call " comes back with its
// blanks.
QString VLMNamedObject::nameOrEmptyFallback() const
{
    const QString n = name();
    // A name of blanks would show as nothing at all.
    return n.trimmed().isEmpty() ? displayStringForEmptyNameOfObject() : n;
}

QString VLMObjectGetDisplayName(const TDOObject* object, const QString& fallback)
{
    if (!object || object->hasBeenDeletedOrInvalidated())
        return fallback;
    // Project information has no name of its own; a null task ends in the fallback through the
    // check above.
    if (object->entityName() == VLMProjectInfoEntityName)
        return VLMObjectGetDisplayName(static_cast<const VLMProjectInfo*>(object)->task(), fallback);
    // Looked up by key because NameIndex holds only for named objects: index 2 of a project's
    // information is its task.
    const int index = object->entity()->indexOfAttribute(VLMNamedObjectName);
    if (index < 0 || !object->hasStoredValue(index))
        return fallback;
    return object->storedValue(index).toString();
}

