#pragma once
// A project's own information, beside its root action: folder, status, type
// and review dates.

#include "VellocModel/Objects/VLMObject.h"

#include <optional>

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
    void setLastReviewDate(const QDateTime& d) { setStoredValue(LastReviewDateIndex, d.isValid() ? QVariant(d) : QVariant()); }
    QDateTime nextReviewDate() const { return dateValue(NextReviewDateIndex); }
    void setNextReviewDate(const QDateTime& d) { setStoredValue(NextReviewDateIndex, d.isValid() ? QVariant(d) : QVariant()); }
    QString reviewRepetitionString() const { return stringValue(ReviewRepetitionStringIndex); }
    void setReviewRepetitionString(const QString& s) { setStoredValue(ReviewRepetitionStringIndex, s.isEmpty() ? QVariant() : QVariant(s)); }

    // A review interval: "@1w" (fixed: the next review keeps to its schedule)
    // or "~2d" (from the day reviewed), with the units min, h, d, w, m
    // (months), y; also the spoken forms "2 weeks", "1 month".
    struct RepetitionInterval {
        enum Unit : int { Minute = 1, Hour, Day, Week, Month, Year };
        Unit unit = Week;
        int count = 1;
        bool fixed = false;
        bool operator==(const RepetitionInterval&) const = default;
    };
    static std::optional<RepetitionInterval> parseRepetitionString(const QString& string);
    // The interval reviews follow: the project's own, else the database's
    // default; none when neither can be read.
    std::optional<RepetitionInterval> effectiveReviewInterval() const;
    static QString repetitionStringFromInterval(const RepetitionInterval& interval);
    static QDateTime dateByAddingInterval(const QDateTime& date, const RepetitionInterval& interval);
    // Sets the last review to now and the next one from the review interval
    // (the project's, else the database's default): a fixed interval moves the
    // next review on by whole intervals until it is after now, any other
    // counts from now. Without a usable interval the next review stays.
    void markReviewed();

    // The project becomes an action in the inbox (its actions stay its
    // children); the information is deleted. Answers the action.
    VLMTask* convertToAction();
    // Converts the projects with these identifiers (of either object) in one
    // undo step, "Convert to Action", then posts VLMProjectMutationEventNotification.
    // Answers the actions; identifiers that name no project are skipped.
    static std::vector<VLMTask*> postConvertToActionForProjects(const QStringList& identifiers, VLMEditingContext* context);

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

    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

protected:
    void wasInserted(VLMObjectChanges& changes) override;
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
