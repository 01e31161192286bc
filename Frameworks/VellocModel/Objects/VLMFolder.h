#pragma once
// A folder of projects and folders. A folder with a hidden date is dropped,
// and so is everything in it.

#include "VellocModel/Objects/VLMObject.h"

class VLMProjectInfo;

class VLMFolder : public VLMNamedObject {
public:
    enum : int { DateHiddenIndex = 5, ParentIndex, AttributeCount };

    explicit VLMFolder(const TDOEntity* entity) : VLMNamedObject(entity) {}

    VLMFolder* parent() const;
    void setParent(VLMFolder* parent);
    std::vector<VLMFolder*> childFolders() const;       // rank order
    std::vector<VLMProjectInfo*> childProjects() const; // rank order of their root actions
    QDateTime dateHidden() const { return dateValue(DateHiddenIndex); }
    void setDateHidden(const QDateTime& d) { setStoredValue(DateHiddenIndex, d.isValid() ? QVariant(d) : QVariant()); }
    bool isActive() const { return !dateHidden().isValid(); }

    struct Summary {
        VLMHierarchicalName hierarchicalName;
        VLMTime effectiveDateHidden = VLMNoTime;
        int childrenCount = 0;
        int numberOfDueSoonTasks = 0;
        int numberOfOverdueTasks = 0;
        bool operator==(const Summary&) const = default;
    };
    const Summary& summary() const { return summary_; }
    bool isEffectiveActive() const { return summary_.effectiveDateHidden == VLMNoTime; }
    QDateTime effectiveDateHidden() const { return VLMDateFromTime(summary_.effectiveDateHidden); }
    QString hierarchicalName() const override { return summary_.hierarchicalName.toString(); }
    int numberOfDueSoonTasks() const { return summary_.numberOfDueSoonTasks; }
    int numberOfOverdueTasks() const { return summary_.numberOfOverdueTasks; }

    // The sections (folders and projects, by either project object) whose
    // containing folders are not in the list too, in the order given.
    static std::vector<TDOObject*> topSectionsForSections(const std::vector<TDOObject*>& sections);

    static QString displayStringForEmptyName();
    QString displayStringForEmptyNameOfObject() const override { return displayStringForEmptyName(); }
    // Into a parent of the same kind (none = the top level).
    bool canMoveToContainer(const TDOObject* container, const QString& containerEntityName) const override
    {
        return containerEntityName == VLMFolderEntityName && TDOObject::canMoveToContainer(container, containerEntityName);
    }

protected:
    void wasInserted(VLMObjectChanges& changes) override;
    void willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& newValue) override;
    void didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue) override;
    void willBeRemoved(VLMObjectChanges& changes) override;
    void wasRemoved(VLMObjectChanges& changes) override;
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;

private:
    friend class VLMEditingContext;
    friend class VLMDerivedValues;
    friend struct VLMSnapshotSummaries;
    Summary summary_;
};
