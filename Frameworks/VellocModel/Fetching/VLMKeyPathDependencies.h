#pragma once
// Which changes can alter a predicate's answer for the objects of one entity,
// worked out once from the key paths the predicate reads. A key of the object
// itself matters when it changes on that object; a key read through related
// objects ("containingProjectInfo.folder.name") matters when it changes on
// such an object, and leads back to the objects that reach it. Keys that
// follow from others (keyPathsForValuesAffectingValueForKey) stand for those
// others. A step through a tree's own parent ("parent", of actions, folders
// and tags) stands for the whole chain of ancestors, so a change anywhere
// above leads back to everything below it.
//
// Steps are followed back through stored references (their inverse lists)
// and through the model's derived relationships of actions (projectInfo,
// containingProjectInfo, assignedProjectTask, children, the tags) and
// projects (nextTask). A path through anything else cannot be followed back:
// isComplete() is then false and a live fetch looks at every object instead.

#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

class VLMKeyPathDependencies {
public:
    VLMKeyPathDependencies(const TDOEntity* entity, const QSet<QString>& keyPaths);
    ~VLMKeyPathDependencies();
    VLMKeyPathDependencies(const VLMKeyPathDependencies&) = delete;
    VLMKeyPathDependencies& operator=(const VLMKeyPathDependencies&) = delete;

    const TDOEntity* entity() const { return entity_; }
    bool isComplete() const { return complete_; }

    // Adds to `out` the objects of the entity whose answer may have changed
    // because `object` changed `changedKeys` (every key it could, with
    // `everyKey`: an insertion). The object itself is among them when it is
    // of the entity and one of its own keys matters. Deleted objects come too;
    // the caller skips them.
    void collectAffectedObjects(TDOObject* object, const QSet<QString>& changedKeys, bool everyKey,
                                QSet<TDOObject*>& out) const;

    // For diagnostics: "key" for the object's own keys, "Entity.key via step.step" for others.
    QStringList description() const;

    struct Step;

private:
    using Chain = std::vector<const Step*>;
    void addPath(const Chain& chain, const QString& path);
    void addKey(const Chain& chain, const QString& key);
    const TDOEntity* endOf(const Chain& chain) const;
    const TDOObject* prototype(const TDOEntity* entity);
    void walkBack(const Chain& chain, TDOObject* object, QSet<TDOObject*>& out) const;

    const TDOEntity* entity_;
    bool complete_ = true;
    std::vector<std::unique_ptr<Step>> steps_;
    std::vector<Chain> chains_;
    QHash<QString, int> chainIds_;
    QSet<QString> seen_;
    // Entity whose key changes → key → chains leading back to the evaluated entity.
    QHash<const TDOEntity*, QHash<QString, std::vector<int>>> index_;
    QHash<const TDOEntity*, std::shared_ptr<TDOObject>> prototypes_;
};
