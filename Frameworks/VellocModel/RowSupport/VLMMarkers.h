#pragma once
// Objects that stand for rows with no model object of their own: the inbox
// and the untagged actions (one of each per database, hung on its editing
// context, with counts kept up to date and observable), and the group rows
// of a collated list.
//
// The counts follow the editing context's objects-did-change notification:
// only the actions it names (and their parents, and the actions of tag links
// it names) are looked at again, never every action. An action counts when
// it is due soon or overdue and is not a group with remaining actions in it
// (those count instead), as for projects.

#include "Platform/KeyValueObserving.h"
#include "Platform/NotificationCenter.h"

#include <QSet>
#include <QVariantMap>
#include <memory>

class TDOObject;
class VLMEditingContext;
class VLMTask;
class VLMXMLDataStore;

inline const QString VLMInboxMarkerNumberOfDueSoonTasks = QStringLiteral("numberOfDueSoonTasks");
inline const QString VLMInboxMarkerNumberOfOverdueTasks = QStringLiteral("numberOfOverdueTasks");
// Where the markers hang on the editing context.
inline const QString VLMInboxMarkerExtensionKey = QStringLiteral("VLMInboxMarker");
inline const QString VLMNoTagsMarkerExtensionKey = QStringLiteral("VLMNoTagsMarker");

// Counts due-soon and overdue actions of one kind, incrementally.
class VLMActionCountMarker : public platform::KeyValueObservable {
public:
    ~VLMActionCountMarker() override;
    VLMEditingContext* editingContext() const { return context_; }
    int numberOfDueSoonTasks() const { return static_cast<int>(dueSoon_.size()); }
    int numberOfOverdueTasks() const { return static_cast<int>(overdue_.size()); }

protected:
    explicit VLMActionCountMarker(VLMEditingContext* context);
    // Whether the action belongs to what the marker counts.
    virtual bool isMember(const VLMTask* task) const = 0;
    // The keys that answer the due-soon and overdue counts.
    virtual QStringList dueSoonKeys() const = 0;
    virtual QStringList overdueKeys() const = 0;
    // Counts every action once and starts following changes.
    void start();

private:
    void recountAll();
    void objectsDidChange(const platform::Notification& notification);
    void apply(const QSet<VLMTask*>& candidates, bool everything);
    VLMEditingContext* context_;
    QSet<const VLMTask*> dueSoon_;
    QSet<const VLMTask*> overdue_;
    platform::ObservationToken changes_;
    platform::ObservationToken reset_;
};

class VLMInboxMarker : public VLMActionCountMarker {
public:
    // The database's inbox marker, made on first use.
    static VLMInboxMarker* inboxMarkerForEditingContext(VLMEditingContext* context);
    static VLMInboxMarker* inboxMarkerForDataStore(const VLMXMLDataStore* store);
    // Whether `object` is that database's inbox marker (none is made to tell).
    static bool isInboxMarker(const platform::KeyValueObservable* object, const VLMEditingContext* context);
    static bool isInboxMarker(const platform::KeyValueObservable* object, const VLMXMLDataStore* store);

    QVariant valueForKey(const QString& key) const override;

    explicit VLMInboxMarker(VLMEditingContext* context) : VLMActionCountMarker(context) {}

protected:
    bool isMember(const VLMTask* task) const override;
    QStringList dueSoonKeys() const override { return {VLMInboxMarkerNumberOfDueSoonTasks}; }
    QStringList overdueKeys() const override { return {VLMInboxMarkerNumberOfOverdueTasks}; }
};

// The untagged actions, answering the tag count keys
// (VLMContextLocal…/VLMContextTotal…NumberOf…Tasks) as a tag would.
class VLMNoTagsMarker : public VLMActionCountMarker {
public:
    static VLMNoTagsMarker* noTagsMarkerForEditingContext(VLMEditingContext* context);
    static VLMNoTagsMarker* noTagsMarkerForDataStore(const VLMXMLDataStore* store);
    static bool isNoTagsMarker(const platform::KeyValueObservable* object);

    QVariant valueForKey(const QString& key) const override;

    explicit VLMNoTagsMarker(VLMEditingContext* context) : VLMActionCountMarker(context) {}

protected:
    bool isMember(const VLMTask* task) const override;
    QStringList dueSoonKeys() const override;
    QStringList overdueKeys() const override;
};

// A group row of a collated list: its values (the group's
// VLMNamedObjectHierarchicalName, its VLMDatedObjectPersistentIdentifier,
// "None" for the group of items in no group, …) read by key like a
// dictionary, and observable.
class VLMCollationMarker : public platform::KeyValueObservable {
public:
    inline static const QString NoGroupIdentifier = QStringLiteral("None");
    inline static const QString CellIdentifier = QStringLiteral("VLMCollationMarker");
    inline static const QString FolderCellIdentifier = QStringLiteral("VLMFolder");

    VLMCollationMarker(const QString& hierarchicalName, const QString& persistentIdentifier, bool collatedByFolder = false);
    ~VLMCollationMarker() override;

    QVariant valueForKey(const QString& key) const override;
    void setValueForKey(const QVariant& value, const QString& key); // announced to observers
    const QVariantMap& values() const { return values_; }
    QString hierarchicalName() const;
    QString persistentIdentifier() const;
    bool isNoGroup() const { return persistentIdentifier() == NoGroupIdentifier; }
    // Rows grouped by folder use the folder's cell.
    bool isCollatedByFolder() const { return collatedByFolder_; }
    QString cellIdentifier() const { return collatedByFolder_ ? FolderCellIdentifier : CellIdentifier; }

private:
    QVariantMap values_;
    bool collatedByFolder_;
};
