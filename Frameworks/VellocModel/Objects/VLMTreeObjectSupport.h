#pragma once
// How the editing context follows changes of folders and tags, which are trees
// of their own kind; shared by the files that implement them.

#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMObject.h"

namespace vlm_detail {
template <typename T>
void noteTreeObjectInserted(VLMObjectChanges& changes, T* object)
{
    changes.derivedValues().markTree(object);
    if (!changes.isLoading())
        changes.childrenDidChange(object->parent());
}

// Folders and tags are trees of their own kind: a move or a rank change reorders
// the old and new parents' children; a change that shows in the tree (name,
// parent, status) dirties the object and its subtree's derived values.
template <typename T>
void noteTreeObjectChange(VLMObjectChanges& changes, T* object, int index, bool affectsTree, const QVariant& oldValue)
{
    VLMDerivedValues& derived = changes.derivedValues();
    const bool announce = !changes.isLoading();
    if (index == T::ParentIndex) {
        if (auto* oldParent = static_cast<T*>(TDOObject::objectFromVariant(oldValue))) {
            derived.markAggregate(oldParent);
            if (announce)
                changes.childrenDidChange(oldParent);
        }
        if (announce)
            changes.childrenDidChange(object->parent());
    } else if (index == VLMNamedObject::RankIndex && announce) {
        changes.childrenDidChange(object->parent());
    }
    if (affectsTree)
        derived.markTree(object);
}

template <typename T>
void noteTreeObjectWillBeRemoved(VLMObjectChanges& changes, T* object)
{
    VLMDerivedValues& derived = changes.derivedValues();
    derived.forget(object);
    if (T* parent = object->parent()) {
        derived.markAggregate(parent);
        if (!changes.isLoading())
            changes.childrenWillChange(parent);
    }
}

template <typename T>
void noteTreeObjectWasRemoved(VLMObjectChanges& changes, T* object)
{
    if (T* parent = object->parent(); parent && !changes.isLoading())
        changes.childrenDidChange(parent);
}
} // namespace vlm_detail
