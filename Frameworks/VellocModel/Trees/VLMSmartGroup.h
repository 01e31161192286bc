#pragma once
// Smart groups and focus.
//
// A smart group is one of the sidebar filters a person picks on a tab, as an
// object: its identifier (the filter it selects: "active-projects",
// "remaining-projects", "all-projects" on the Projects tab; "active-contexts",
// "available-contexts", "all-contexts" on the Tags tab), its name, and which
// folders, projects or tags it holds. Observable: "identifier" and "name"
// answer by key (fixed for its life).
//
// Focus: a window can be focused on some projects and folders. The focus
// binding keeps a destination equal to the focused ones that are still in the
// database, reduced to the top ones, as the database changes (a focused
// project deleted leaves it, undo brings it back, a project moved into a
// focused folder is no longer named on its own). VLMFocusDisplayNames turns
// a point holding focused objects into their names, following renames.
// Main thread only.

#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/TesselDataObjects/TDOPredicate.h"
#include "VellocModel/Trees/VLMBindingPoint.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class TDOObject;
class VLMEditingContext;
class VLMXMLDataStore;

inline const QString VLMSmartGroupIdentifierKey = QStringLiteral("identifier");
inline const QString VLMSmartGroupNameKey = QStringLiteral("name");

class VLMSmartGroup : public platform::KeyValueObservable {
public:
    enum class Kind { ProjectsAndFolders, Tags };

    // The smart group of an identifier in a database; none for another identifier.
    static std::unique_ptr<VLMSmartGroup> makeSmartGroupWithIdentifier(const QString& identifier,
                                                                        VLMEditingContext* editingContext);
    // The identifiers, in the order a tab offers them.
    static const QStringList& projectSmartGroupIdentifiers();
    static const QStringList& tagSmartGroupIdentifiers();
    // The name a person reads ("Active Projects"); the identifier itself when it names no smart group.
    static QString nameForIdentifier(const QString& identifier);

    // Whether the Projects tab's filter shows a folder or a project (either
    // object): active: active folders and projects; remaining: on-hold
    // projects too; any other filter: everything.
    static bool projectsSidebarFilterAcceptsObject(const QString& filter, const platform::KeyValueObservable* object);

    // The persistent identifiers of the projects and folders among the given
    // objects or rows (a row stands for its model object; a project for its
    // information, which shares its root action's identifier), each once, in
    // the order given: what a window stores as its focus ("focusedObjects").
    static QStringList persistentIdentifiersForNodes(const std::vector<platform::KeyValueObservable*>& nodesOrObjects);
    // Back: the folder, else the project, of each identifier (the others are skipped).
    static std::vector<TDOObject*> projectsAndFoldersWithPersistentIdentifiers(const QStringList& identifiers,
                                                                              const VLMEditingContext* editingContext);

    ~VLMSmartGroup() override;

    const QString& identifier() const { return identifier_; }
    QString name() const { return nameForIdentifier(identifier_); }
    Kind kind() const { return kind_; }
    VLMEditingContext* editingContext() const { return context_; }
    // The sidebar filter the group selects (its identifier).
    const QString& sidebarFilter() const { return identifier_; }

    // Whether the folder, project (either object) or tag is in the group.
    bool containsObject(const platform::KeyValueObservable* object) const;
    // Its folders and projects (as their information), or its tags, in outline order.
    std::vector<TDOObject*> objects() const;

    QVariant valueForKey(const QString& key) const override;

private:
    VLMSmartGroup(QString identifier, Kind kind, VLMEditingContext* editingContext);

    QString identifier_;
    Kind kind_;
    VLMEditingContext* context_;
    TDOPredicatePtr tagPredicate_;
};

// The smart group of active projects and folders ("active-projects") of a
// database: one per window, which hands it to its tabs. None without a database.
std::unique_ptr<VLMSmartGroup> VLMMakeActiveProjectsAndFoldersSmartGroup(VLMEditingContext* editingContext);
std::unique_ptr<VLMSmartGroup> VLMMakeActiveProjectsAndFoldersSmartGroup(VLMXMLDataStore* store);

// Keeps a destination equal to the projects (as VLMProjectInfo) and folders
// focused, in outline order, as a list of objects (VLMVariantFromObjects).
// It holds what it was given by identifier, so an object deleted and brought
// back by undo counts again.
class VLMFocusBinding {
public:
    VLMFocusBinding(VLMEditingContext* editingContext, const std::vector<TDOObject*>& projectsAndFolders,
                    VLMBindingPoint destination);
    ~VLMFocusBinding();
    VLMFocusBinding(const VLMFocusBinding&) = delete;
    VLMFocusBinding& operator=(const VLMFocusBinding&) = delete;

    // What is focused now: the given ones in the database, the top ones only, in outline order.
    std::vector<TDOObject*> focusedObjects() const;
    // Puts the current value into the destination (later changes of the
    // database put it there themselves, when it changes).
    void propagateCurrentValue();
    // Stops for good: the destination hears nothing more.
    void invalidate();
    bool isValid() const { return context_ != nullptr; }

private:
    void databaseDidChange(const QVariantMap& userInfo);
    void push(std::vector<TDOObject*> objects);

    VLMEditingContext* context_;
    std::vector<std::pair<QString, QString>> identifiers_; // entity, persistent identifier
    VLMBindingPoint destination_;
    std::vector<TDOObject*> lastValue_;
    bool pushed_ = false;
    platform::ObservationToken changes_;
    platform::ObservationToken reset_;
};

// A focus binding over the projects and folders among `projectsAndFolders`
// (a project by either object); none when there is none of them: no focus.
std::unique_ptr<VLMFocusBinding> VLMMakeFocusBindingWithProjectsAndFolders(
    VLMEditingContext* editingContext, const std::vector<TDOObject*>& projectsAndFolders, VLMBindingPoint destination);

inline const QString VLMFocusDisplayNamesKey = QStringLiteral("displayNames");

// The names of the focused objects a point holds (a folder's name, a
// project's root action's, the text for an empty name), in its order, under
// VLMFocusDisplayNamesKey (a QStringList). Announced when the point's value
// changes and when one of them is renamed.
class VLMFocusDisplayNames : public platform::KeyValueObservable {
public:
    explicit VLMFocusDisplayNames(VLMBindingPoint focusedObjectsBindingPoint);
    ~VLMFocusDisplayNames() override;

    const QStringList& displayNames() const { return names_; }
    // Stops following the point and the names.
    void invalidate();

    QVariant valueForKey(const QString& key) const override;

private:
    void refresh();
    QStringList computeNames() const;

    VLMBindingPoint source_;
    std::vector<TDOObject*> objects_;
    QStringList names_;
    platform::ObservationToken sourceObservation_;
    std::vector<platform::ObservationToken> nameObservations_;
};
