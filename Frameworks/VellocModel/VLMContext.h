#pragma once
// A tag. Tags nest; a tag's status is active, on hold or dropped, and a
// parent's status holds for its children too.

#include "VellocModel/VLMObject.h"

#include <optional>

class VLMTask;
class VLMTaskToTag;

class VLMContext : public VLMNamedObject {
public:
    enum : int { ParentIndex = 5, StatusIndex, ChildrenAreMutuallyExclusiveIndex, LocationNameIndex, LatitudeIndex,
                 LongitudeIndex, AltitudeIndex, RadiusIndex, NotificationFlagsIndex, AttributeCount };

    explicit VLMContext(const TDOEntity* entity) : VLMNamedObject(entity) {}

    VLMContext* parent() const;
    void setParent(VLMContext* parent);
    std::vector<VLMContext*> childTags() const; // rank order
    bool hasChildren() const;
    QString status() const { return stringValue(StatusIndex); }
    void setStatus(const QString& status);
    bool childrenAreMutuallyExclusive() const { return boolValue(ChildrenAreMutuallyExclusiveIndex); }
    void setChildrenAreMutuallyExclusive(bool v) { setStoredValue(ChildrenAreMutuallyExclusiveIndex, v); }
    std::vector<VLMTask*> orderedTasks() const; // rank-in-tag order
    std::vector<VLMTaskToTag*> taskLinks() const;
    // A rank after every action of the tag (for appending one).
    qint64 nextRankInTag();

    struct Summary {
        QString hierarchicalName;
        uint8_t effectiveStatus = 0; // VLMTask::Status (done is not used)
        int childrenCount = 0;
        int availableTaskCount = 0;
        int remainingTaskCount = 0;
        int localNumberOfDueSoonTasks = 0;
        int localNumberOfOverdueTasks = 0;
        int totalNumberOfDueSoonTasks = 0;
        int totalNumberOfOverdueTasks = 0;
        bool operator==(const Summary&) const = default;
    };
    const Summary& summary() const { return summary_; }
    QString hierarchicalName() const override { return summary_.hierarchicalName; }
    QString effectiveStatus() const;
    bool isEffectiveActive() const { return summary_.effectiveStatus == 0; }
    bool isEffectiveOnHold() const { return summary_.effectiveStatus == 1; }

    static QString displayStringForEmptyName();
    QString displayStringForEmptyNameOfObject() const override { return displayStringForEmptyName(); }
    // Into a parent of the same kind (none = the top level).
    bool canMoveToContainer(const TDOObject* container, const QString& containerEntityName) const override
    {
        return containerEntityName == VLMContextEntityName && TDOObject::canMoveToContainer(container, containerEntityName);
    }

protected:
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;

private:
    friend class VLMEditingContext;
    friend struct VLMSnapshotSummaries;
    Summary summary_;
    std::optional<qint64> lastRankInTag_; // unknown until first needed
};
