#pragma once
// A tag. Tags nest; a tag's status is active, on hold or dropped, and a
// parent's status holds for its children too.

#include "VellocModel/Objects/VLMObject.h"

#include <QVariantMap>
#include <optional>

class VLMTask;
class VLMTaskToTag;

// Derived keys of tags beyond those of VLMKeys.h.
inline const QString VLMContextAllowsNextAction = QStringLiteral("allowsNextAction");           // not on hold by itself
inline const QString VLMContextLocation = QStringLiteral("location");                           // the location fields, or nil
inline const QString VLMContextUniqueHierarchicalSuffix = QStringLiteral("uniqueHierarchicalSuffix");
inline const QString VLMContextTagImageName = QStringLiteral("tagImageName");
inline const QString VLMContextShowChildProjectsAsActions = QStringLiteral("showChildProjectsAsActions");
// Keys of the location composite (a QVariantMap; only the fields that are set).
inline const QString VLMContextLocationNameKey = QStringLiteral("name");
inline const QString VLMContextLocationLatitudeKey = QStringLiteral("latitude");
inline const QString VLMContextLocationLongitudeKey = QStringLiteral("longitude");
inline const QString VLMContextLocationAltitudeKey = QStringLiteral("altitude");
inline const QString VLMContextLocationRadiusKey = QStringLiteral("radius");

// Bits of VLMContextNotificationFlags.
enum VLMContextNotificationFlag : int {
    VLMContextNotifyOnArrival = 1 << 0,
    VLMContextNotifyOnLeaving = 1 << 1,
};
inline constexpr double VLMContextMinimumRadius = 0.1;
inline constexpr double VLMContextMaximumRadius = 10.0;

// Symbol names of tagImageName.
inline const QString VLMTagImageNamePlain = QStringLiteral("tag");
inline const QString VLMTagImageNameLocation = QStringLiteral("location.tag");
inline const QString VLMTagImageNameExclusiveGroup = QStringLiteral("tag.exclusive.group");
inline const QString VLMTagImageNameExclusiveMember = QStringLiteral("tag.exclusive");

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
    std::vector<VLMTask*> orderedAvailableTasks() const; // the available ones of orderedTasks
    std::vector<VLMTask*> orderedRemainingTasks() const; // the remaining ones of orderedTasks
    int availableTaskCount() const { return summary_.availableTaskCount; }
    int remainingTaskCount() const { return summary_.remainingTaskCount; }
    int localNumberOfDueSoonTasks() const { return summary_.localNumberOfDueSoonTasks; }
    int localNumberOfOverdueTasks() const { return summary_.localNumberOfOverdueTasks; }
    int totalNumberOfDueSoonTasks() const { return summary_.totalNumberOfDueSoonTasks; }
    int totalNumberOfOverdueTasks() const { return summary_.totalNumberOfOverdueTasks; }

    // Not on hold by itself (the tag's own status; a dropped tag also allows).
    bool allowsNextAction() const { return status() != VLMStatusInactive; }
    // Tags list the projects that carry them as actions.
    static bool showChildProjectsAsActions() { return true; }

    // The shortest tail of the hierarchical name, in whole components, that
    // no other tag's hierarchical name ends with: what a chip shows. Two tags
    // of the same full name both answer it in full.
    QString uniqueHierarchicalSuffix() const;
    // The symbol for the tag's row: a group of mutually exclusive tags, one
    // of such a group, a tag with a location, or a plain tag.
    QString tagImageName() const;

    // ---- location ----
    QString locationName() const { return stringValue(LocationNameIndex); }
    std::optional<double> latitude() const { return optionalDouble(LatitudeIndex); }
    std::optional<double> longitude() const { return optionalDouble(LongitudeIndex); }
    std::optional<double> altitude() const { return optionalDouble(AltitudeIndex); }
    std::optional<double> radius() const { return optionalDouble(RadiusIndex); }
    // Each refuses (false, nothing changed) a value out of its range or not a number.
    bool setLocationName(const QString& name);
    bool setLatitude(std::optional<double> degrees);  // -90 to 90
    bool setLongitude(std::optional<double> degrees); // -180 to 180
    bool setAltitude(std::optional<double> meters);
    bool setRadius(std::optional<double> radius);     // VLMContextMinimumRadius to VLMContextMaximumRadius
    // The composite of the fields that are set (VLMContextLocation…Key), nil when none is.
    QVariant location() const;
    bool hasLocation() const { return location().isValid(); }
    int notificationFlags() const { return static_cast<int>(integerValue(NotificationFlagsIndex)); }
    void setNotificationFlags(int flags) { setStoredValue(NotificationFlagsIndex, QVariant::fromValue<qint64>(flags)); }
    bool notifiesOnArrival() const { return notificationFlags() & VLMContextNotifyOnArrival; }
    bool notifiesOnLeaving() const { return notificationFlags() & VLMContextNotifyOnLeaving; }
    std::vector<VLMTaskToTag*> taskLinks() const;
    // A rank after every action of the tag (for appending one).
    qint64 nextRankInTag();

    struct Summary {
        VLMHierarchicalName hierarchicalName;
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
    QString hierarchicalName() const override { return summary_.hierarchicalName.toString(); }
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
    void willBeInserted(VLMObjectChanges& changes) override;
    void wasInserted(VLMObjectChanges& changes) override;
    void willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& newValue) override;
    void didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue) override;
    void storedValueDidChange(int index, const QVariant& value) override;
    void willBeRemoved(VLMObjectChanges& changes) override;
    void wasRemoved(VLMObjectChanges& changes) override;
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

private:
    std::optional<double> optionalDouble(int index) const;
    bool setOptionalDouble(int index, std::optional<double> value, double minimum, double maximum);
    friend class VLMEditingContext;
    friend class VLMDerivedValues;
    friend class VLMTaskToTag; // keeps lastRankInTag_ up as its links change
    friend struct VLMSnapshotSummaries;
    Summary summary_;
    std::optional<qint64> lastRankInTag_; // unknown until first needed
    // The last unique suffix, with the naming of the tags it was read from:
    // the names and parents of every tag, and how many there are.
    struct UniqueSuffixMemo {
        quint64 naming = 0;
        size_t tagCount = 0;
        QString suffix;
    };
    mutable std::optional<UniqueSuffixMemo> uniqueSuffix_;
    static void noteTagNamingChanged();
    static quint64 tagNaming();
};
