#pragma once
// A project's own information, beside its root action: folder, status, type
// and review dates.

#include "VellocModel/VLMObject.h"

class VLMTask;
class VLMFolder;

class VLMProjectInfo : public VLMObject {
public:
    enum : int { TaskIndex = 2, FolderIndex, StatusIndex, TypeIndex, LastReviewDateIndex, NextReviewDateIndex,
                 ReviewRepetitionStringIndex, AttributeCount };

    explicit VLMProjectInfo(const TDOEntity* entity) : VLMObject(entity) {}

    // A new project (root action and information) at the end of `folder` (none = top level).
    static VLMProjectInfo* addProjectAtEndOfFolder(VLMFolder* folder, VLMEditingContext* context);

    VLMTask* task() const;
    VLMFolder* folder() const;
    void setFolder(VLMFolder* folder);

    QString status() const { return stringValue(StatusIndex); }
    // Keeps the root action's completion and drop dates in step with the status.
    void setStatus(const QString& status);
    int projectType() const { return static_cast<int>(integerValue(TypeIndex)); }
    void setProjectType(int type);
    bool containsSingletonActions() const { return projectType() == VLMProjectTypeSingleActions; }
    bool isSequential() const { return projectType() == VLMProjectTypeSequential; }
    QDateTime lastReviewDate() const { return dateValue(LastReviewDateIndex); }
    QDateTime nextReviewDate() const { return dateValue(NextReviewDateIndex); }
    QString reviewRepetitionString() const { return stringValue(ReviewRepetitionStringIndex); }

    struct Summary {
        VLMTask* nextTask = nullptr;
        int numberOfAvailableTasks = 0;
        int numberOfDueSoonTasks = 0;
        int numberOfOverdueTasks = 0;
        VLMTime folderEffectiveDateHidden = VLMNoTime;
        uint8_t effectiveStatus = 0; // VLMTask::Status
        bool operator==(const Summary&) const = default;
    };
    const Summary& summary() const { return summary_; }
    VLMTask* nextTask() const { return summary_.nextTask; }
    int numberOfAvailableTasks() const { return summary_.numberOfAvailableTasks; }
    int numberOfDueSoonTasks() const { return summary_.numberOfDueSoonTasks; }
    int numberOfOverdueTasks() const { return summary_.numberOfOverdueTasks; }
    QString effectiveStatus() const;

    static QStringList allowedStatuses();

    // ---- display ----
    static QString displayStringForEmptyName();
    QString displayName() const;          // the root action's name, or the text for an empty name
    QString nameOrEmptyFallback() const { return displayName(); }

    // ---- moves: a project's rank is its root action's; its container a folder ----
    qint64 integerValueForSortKey(const QString& key) const override;
    void setIntegerValueForSortKey(qint64 value, const QString& key) override;
    bool canMoveToContainer(const TDOObject* container, const QString& containerEntityName) const override
    {
        return containerEntityName == VLMFolderEntityName && TDOObject::canMoveToContainer(container, containerEntityName);
    }

protected:
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;

private:
    friend class VLMEditingContext;
    friend struct VLMSnapshotSummaries;
    Summary summary_;
};
