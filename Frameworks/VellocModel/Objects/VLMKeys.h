/*
 * Names the entities, attributes, computed values and notification fields that the model code
 * shares. Being inline, each constant is one object for the whole program, however many sources
 * include it. The model builder takes its attribute names from the stored keys, while those marked
 * derived are answered by code such as the folder's key table. Several constants have the same
 * text, for example "name" and "task", so a key identifies an attribute only together with its
 * entity. A constant defined from another one must stand below it.
 */
#pragma once
// Key constants of the model objects. Their string values are the keys for
// key-value access and observation, and the attribute names in transactions,
// so a stored key must never be renamed once databases exist.

#include <QString>

// ---- entity names ----
inline const QString VLMTaskEntityName = QStringLiteral("Task");
// A project is made of two objects: this one and the root action it refers to, which is an
// ordinary Task object.
inline const QString VLMProjectInfoEntityName = QStringLiteral("ProjectInfo");
inline const QString VLMFolderEntityName = QStringLiteral("Folder");
// Tags are stored under this name, so code that looks for the tag entity must ask for "Context".
inline const QString VLMContextEntityName = QStringLiteral("Context");
// One object of this entity joins one action to one tag, so an action with three tags has three of
// them.
inline const QString VLMTaskToTagEntityName = QStringLiteral("TaskToTag");
inline const QString VLMPerspectiveEntityName = QStringLiteral("Perspective");
inline const QString VLMSettingEntityName = QStringLiteral("Setting");
inline const QString VLMAlarmEntityName = QStringLiteral("Alarm");
// The owner reference of this entity names no destination entity, so objects of different kinds
// can hold attachments.
inline const QString VLMAttachmentEntityName = QStringLiteral("Attachment");

// ---- every object ----
inline const QString VLMDatedObjectPersistentIdentifier = QStringLiteral("persistentIdentifier");
// The model builder gives this and the modification date to every entity before anything else, so
// they take attribute indexes 0 and 1.
inline const QString VLMDatedObjectDateAdded = QStringLiteral("dateAdded");
inline const QString VLMDatedObjectDateModified = QStringLiteral("dateModified");

// ---- named objects (actions, folders, tags) ----
inline const QString VLMNamedObjectName = QStringLiteral("name");
inline const QString VLMNamedObjectNote = QStringLiteral("note");
// A 64-bit integer that starts at 0 and orders siblings. Equal ranks are possible, so a sort needs
// a second criterion, as the sorting of a folder's projects shows.
inline const QString VLMNamedObjectRank = QStringLiteral("rank");
inline const QString VLMNamedObjectPlainTextNote = QStringLiteral("plainTextNote");          // derived
inline const QString VLMNamedObjectNoteExists = QStringLiteral("noteExists");                // derived
inline const QString VLMNamedObjectHierarchicalName = QStringLiteral("hierarchicalName");    // derived
inline const QString VLMNamedObjectAttachments = QStringLiteral("attachments");              // derived: the object's attachments

// ---- active objects ----
inline const QString VLMActiveObjectDateHidden = QStringLiteral("dateHidden");
// For a folder this looks at its own hidden date alone.
inline const QString VLMActiveObjectActive = QStringLiteral("active");                               // derived
// For a folder this looks at the effective hidden date in its summary. In a dropped parent, a
// folder without a date of its own has active true and effectiveActive false.
inline const QString VLMActiveObjectEffectiveActive = QStringLiteral("effectiveActive");             // derived
inline const QString VLMActiveObjectEffectiveDateHidden = QStringLiteral("effectiveDateHidden");     // derived
// For folders this is exactly the negation of effectiveActive, so the two change together.
inline const QString VLMActiveObjectEffectiveHidden = QStringLiteral("effectiveHidden");             // derived

// ---- tree objects ----
inline const QString VLMTreeObjectParent = QStringLiteral("parent");
inline const QString VLMTreeObjectChildren = QStringLiteral("children");            // derived, rank order
// For folders the number is read from the summary, without collecting the children.
inline const QString VLMTreeObjectChildrenCount = QStringLiteral("childrenCount");  // derived

// ---- status (projects and tags) ----
inline const QString VLMStatusKey = QStringLiteral("status");
inline const QString VLMEffectiveStatusKey = QStringLiteral("effectiveStatus"); // derived
// The status values are stored as text, so they are as fixed as the keys. New projects and tags
// start with this one. It reads the same as the key VLMActiveObjectActive, but here it is a value.
inline const QString VLMStatusActive = QStringLiteral("active");
inline const QString VLMStatusInactive = QStringLiteral("inactive"); // on hold
inline const QString VLMStatusDone = QStringLiteral("done");
inline const QString VLMStatusDropped = QStringLiteral("dropped");

// ---- actions ----
inline const QString VLMTaskInInbox = QStringLiteral("inInbox");
inline const QString VLMTaskFlagged = QStringLiteral("flagged");
inline const QString VLMTaskDateToStart = QStringLiteral("dateToStart");
inline const QString VLMTaskDatePlanned = QStringLiteral("datePlanned");
inline const QString VLMTaskDateDue = QStringLiteral("dateDue");
inline const QString VLMTaskDateCompleted = QStringLiteral("dateCompleted");
// A whole number without a default, so an action with no estimate has a null value, which is
// different from an estimate of 0.
inline const QString VLMTaskEstimatedMinutes = QStringLiteral("estimatedMinutes");
inline const QString VLMTaskSequential = QStringLiteral("sequential");
// The constant and its text differ: transactions carry "completedByChildren", so search stored
// data for that.
inline const QString VLMTaskCompleteWhenChildrenComplete = QStringLiteral("completedByChildren");
inline const QString VLMTaskRepetitionRule = QStringLiteral("repetitionRule");
inline const QString VLMTaskRepetitionScheduleType = QStringLiteral("repetitionScheduleType");
// Despite the word date, the attribute is declared as text, not as a date.
inline const QString VLMTaskRepetitionAnchorDateKey = QStringLiteral("repetitionAnchorDateKey");
inline const QString VLMTaskCatchUpAutomatically = QStringLiteral("catchUpAutomatically");
inline const QString VLMTaskRepetitionMethod = QStringLiteral("repetitionMethod");
inline const QString VLMTaskShouldUseFloatingTimeZone = QStringLiteral("shouldUseFloatingTimeZone");
// The four alarm policies are text attributes without a default, so an action that never had one
// set holds null.
inline const QString VLMTaskDueDateAlarmPolicy = QStringLiteral("dueDateAlarmPolicy");
inline const QString VLMTaskDeferDateAlarmPolicy = QStringLiteral("deferDateAlarmPolicy");
inline const QString VLMTaskPlannedDateAlarmPolicy = QStringLiteral("plannedDateAlarmPolicy");
inline const QString VLMTaskLatestTimeToStartAlarmPolicy = QStringLiteral("latestTimeToStartAlarmPolicy");
// derived
inline const QString VLMTaskProjectInfo = QStringLiteral("projectInfo");
inline const QString VLMTaskContainingProjectInfo = QStringLiteral("containingProjectInfo");
inline const QString VLMTaskEffectiveInInbox = QStringLiteral("effectiveInInbox");
inline const QString VLMTaskEffectiveDateToStart = QStringLiteral("effectiveDateToStart");
inline const QString VLMTaskEffectiveDatePlanned = QStringLiteral("effectiveDatePlanned");
inline const QString VLMTaskEffectiveDateDue = QStringLiteral("effectiveDateDue");
inline const QString VLMTaskEffectiveDateCompleted = QStringLiteral("effectiveDateCompleted");
inline const QString VLMTaskEffectiveFlagged = QStringLiteral("effectiveFlagged");
inline const QString VLMTaskFlaggedEffectiveBooleanState = QStringLiteral("flaggedEffectiveBooleanState");
inline const QString VLMTaskCompleted = QStringLiteral("completed");
inline const QString VLMTaskDropped = QStringLiteral("dropped");
inline const QString VLMTaskEffectiveCompleted = QStringLiteral("effectiveCompleted");
inline const QString VLMTaskEffectiveDropped = QStringLiteral("effectiveDropped");
inline const QString VLMTaskRemaining = QStringLiteral("remaining");
inline const QString VLMTaskBlocked = QStringLiteral("blocked");
inline const QString VLMTaskBlockedByFutureStartDate = QStringLiteral("blockedByFutureStartDate");
inline const QString VLMTaskAvailable = QStringLiteral("available");
inline const QString VLMTaskDueSoon = QStringLiteral("dueSoon");
inline const QString VLMTaskOverdue = QStringLiteral("overdue");
inline const QString VLMTaskNextTaskOfProjectInfo = QStringLiteral("nextTaskOfProjectInfo");
inline const QString VLMTaskChildrenCountAvailable = QStringLiteral("childrenCountAvailable");
inline const QString VLMTaskChildrenCountCompleted = QStringLiteral("childrenCountCompleted");
inline const QString VLMTaskOrderedTags = QStringLiteral("orderedTags");
inline const QString VLMTaskTagged = QStringLiteral("tagged");
// The project an action belongs to (an inbox item: the one it is assigned to): its root action.
inline const QString VLMTaskAssignedProjectTask = QStringLiteral("assignedProjectTask");
inline const QString VLMTaskContainingProjectContainsSingletons = QStringLiteral("containingProjectContainsSingletons");
inline const QString VLMTaskContext_LegacyCompatibility = QStringLiteral("context"); // the first tag
// Not interchangeable with estimatedMinutes: that one is an integer in minutes, so 30 there
// corresponds to 1800.0 in this unit.
inline const QString VLMTaskEstimatedTimeSpan = QStringLiteral("estimatedTimeSpan");  // seconds (real)
inline const QString VLMTaskHasNonGenmojiAttachment = QStringLiteral("hasNonGenmojiAttachment");
inline const QString VLMTaskAlarms = QStringLiteral("alarms"); // fire-date order
inline const QString VLMTaskRepeats = QStringLiteral("repeats"); // derived: the action has a repetition rule
// The rule as text is the stored rule itself.
inline const QString VLMTaskRepetitionRuleString = VLMTaskRepetitionRule;

// ---- action notifications ----
// Posted by the editing context (the object) around a completion or a drop,
// with the action under VLMTaskResolveTaskKey and "complete" or "drop" under
// VLMTaskResolutionKey. Observers of the will-notification commit edits in
// progress; those of the did-notification may tidy up completed items.
inline const QString VLMTaskWillResolveTaskNotification = QStringLiteral("VLMTaskWillResolveTaskNotification");
inline const QString VLMTaskDidResolveTaskNotification = QStringLiteral("VLMTaskDidResolveTaskNotification");
// The text of the field keys lacks the word Key that ends the constants' names, so use the
// constants rather than typing the text.
inline const QString VLMTaskResolveTaskKey = QStringLiteral("VLMTaskResolveTask");
inline const QString VLMTaskResolutionKey = QStringLiteral("VLMTaskResolution");
// The two resolution values are compared as text. They describe the event and are not the status
// values "done" and "dropped".
inline const QString VLMTaskResolutionComplete = QStringLiteral("complete");
inline const QString VLMTaskResolutionDrop = QStringLiteral("drop");
// Posted when a repeating action makes its next occurrence.
inline const QString VLMTaskClonedForRepetitionNotification = QStringLiteral("VLMTaskClonedForRepetitionNotification");
inline const QString VLMTaskClonedForRepetitionIsUsingStableRepeatsKey = QStringLiteral("VLMTaskClonedForRepetitionIsUsingStableRepeats");
inline const QString VLMTaskClonedForRepetitionCompletedTaskKey = QStringLiteral("VLMTaskClonedForRepetitionCompletedTask");
inline const QString VLMTaskClonedForRepetitionNextOccurrenceTaskKey = QStringLiteral("VLMTaskClonedForRepetitionNextOccurrenceTask");

// Which dates a re-dating sets (the bits combine).
enum VLMTaskReassignDateOption : unsigned {
    // Each option has a bit of its own, so due and planned together are 1 | 4 = 5. Test with &
    // rather than ==, and give a further option the value 8.
    VLMTaskReassignDateOptionDue = 1,     // Command
    VLMTaskReassignDateOptionDefer = 2,   // Shift
    VLMTaskReassignDateOptionPlanned = 4, // Option
};

// What VLMComputeTaskStatus answers.
enum VLMTaskStatusValue : int {
    // Being 0, this is the one answer that converts to false, so a plain truth test separates it
    // from the other three.
    VLMTaskStatusUnavailable = 0, // completed, dropped, blocked or deferred
    VLMTaskStatusAvailable = 1,
    VLMTaskStatusDueSoon = 2,
    VLMTaskStatusOverdue = 3,
};

// ---- project information ----
inline const QString VLMProjectInfoTask = QStringLiteral("task");
// An optional reference, unlike the one to the root action: a project at the top level has no
// folder.
inline const QString VLMProjectInfoFolder = QStringLiteral("folder");
// Projects and tags share the key "status", so code that handles both can use one name. The alias
// needs VLMStatusKey to be defined above it.
inline const QString VLMProjectInfoStatus = VLMStatusKey;
// Holds a VLMProjectType as an integer.
inline const QString VLMProjectInfoType = QStringLiteral("type");
inline const QString VLMProjectInfoLastReviewDate = QStringLiteral("lastReviewDate");
inline const QString VLMProjectInfoNextReviewDate = QStringLiteral("nextReviewDate");
// The review interval is kept as text, not as a number of days.
inline const QString VLMProjectInfoReviewRepetitionString = QStringLiteral("reviewRepetitionString");
// derived
inline const QString VLMProjectInfoEffectiveStatus = VLMEffectiveStatusKey;
inline const QString VLMProjectInfoContainsSingletonActions = QStringLiteral("containsSingletonActions");
inline const QString VLMProjectInfoNextTask = QStringLiteral("nextTask");
inline const QString VLMProjectInfoNumberOfAvailableTasks = QStringLiteral("numberOfAvailableTasks");
// The same text as the folder key of this kind, so a reader can ask a project or a folder alike.
// Changing one of the two would break that.
inline const QString VLMProjectInfoNumberOfDueSoonTasks = QStringLiteral("numberOfDueSoonTasks");
inline const QString VLMProjectInfoNumberOfOverdueTasks = QStringLiteral("numberOfOverdueTasks");
inline const QString VLMProjectInfoTaskBlockedByFutureStartDate = QStringLiteral("taskBlockedByFutureStartDate");
inline const QString VLMProjectInfoFolderEffectiveDateHidden = QStringLiteral("folderEffectiveDateHidden");

// A project-mutation event: posted with the editing context as the object,
// the kind under VLMProjectMutationKindKey and the projects' identifiers under
// VLMProjectMutationObjectIDsKey, after the change was made.
inline const QString VLMProjectMutationEventNotification = QStringLiteral("VLMProjectMutationEventNotification");
inline const QString VLMProjectMutationKindKey = QStringLiteral("VLMProjectMutationKind");
// Carries identifiers, not object pointers, so an observer has to look the projects up itself.
inline const QString VLMProjectMutationObjectIDsKey = QStringLiteral("VLMProjectMutationObjectIDs");
inline const QString VLMProjectMutationKindConvertToAction = QStringLiteral("convertToAction");

// The numbers are stored in the type attribute of projects, so existing ones must keep their
// meaning and a new type needs a new number.
enum VLMProjectType : int {
    // Lies outside the stored range 0 to 2, so it cannot be mistaken for a real type. The default
    // for a new project is parallel, not this.
    VLMProjectTypeUndefined = -1,
    VLMProjectTypeParallel = 0,
    VLMProjectTypeSequential = 1,
    VLMProjectTypeSingleActions = 2,
};

// ---- folders ----
inline const QString VLMFolderNumberOfDueSoonTasks = QStringLiteral("numberOfDueSoonTasks");
inline const QString VLMFolderNumberOfOverdueTasks = QStringLiteral("numberOfOverdueTasks");

// ---- tags ----
inline const QString VLMContextChildrenAreMutuallyExclusive = QStringLiteral("childrenAreMutuallyExclusive");
inline const QString VLMContextLocationName = QStringLiteral("locationName");
// Latitude, longitude, altitude and radius have no default. A tag without a place holds null, and
// must be told apart from a tag placed at 0, 0.
inline const QString VLMContextLatitude = QStringLiteral("latitude");
inline const QString VLMContextLongitude = QStringLiteral("longitude");
inline const QString VLMContextAltitude = QStringLiteral("altitude");
inline const QString VLMContextRadius = QStringLiteral("radius");
// Starts at 0, which is neither. Arriving alone is 1, leaving alone is 2, and both together are 3.
inline const QString VLMContextNotificationFlags = QStringLiteral("notificationFlags"); // bit 0 arrive, bit 1 leave
// derived
inline const QString VLMContextParticipatesInMutualExclusion = QStringLiteral("participatesInMutualExclusion");
inline const QString VLMContextLocalNumberOfDueSoonTasks = QStringLiteral("localNumberOfDueSoonTasks");
inline const QString VLMContextLocalNumberOfOverdueTasks = QStringLiteral("localNumberOfOverdueTasks");
inline const QString VLMContextTotalNumberOfDueSoonTasks = QStringLiteral("totalNumberOfDueSoonTasks");
inline const QString VLMContextTotalNumberOfOverdueTasks = QStringLiteral("totalNumberOfOverdueTasks");
inline const QString VLMContextAvailableTaskCount = QStringLiteral("availableTaskCount");
inline const QString VLMContextRemainingTaskCount = QStringLiteral("remainingTaskCount");

// ---- action-to-tag links ----
inline const QString VLMTaskToTagTask = QStringLiteral("task");
// Refers to the Context entity and is mandatory, as is the reference to the action. A link with
// one end missing is not valid.
inline const QString VLMTaskToTagTag = QStringLiteral("tag");
// The link has two independent ranks, both starting at 0, so a new order on one side leaves the
// order on the other as it was.
inline const QString VLMTaskToTagRankInTask = QStringLiteral("rankInTask");
inline const QString VLMTaskToTagRankInTag = QStringLiteral("rankInTag");

// ---- perspectives and settings ----
inline const QString VLMPerspectiveName = QStringLiteral("name");
inline const QString VLMPerspectiveSettings = QStringLiteral("settings");
// The sole attribute of a setting besides its two dates. It is a property list, so settings of
// different shapes fit the same entity.
inline const QString VLMSettingValue = QStringLiteral("value");

// ---- alarms ----
inline const QString VLMAlarmTask = QStringLiteral("task");
inline const QString VLMAlarmKind = QStringLiteral("kind");
inline const QString VLMAlarmFireDate = QStringLiteral("fireDate");
// The offset and the repeat interval are real numbers, while the fire date and the snooze date are
// dates.
inline const QString VLMAlarmFireOffset = QStringLiteral("fireOffset");
inline const QString VLMAlarmRepeatInterval = QStringLiteral("repeatInterval");
inline const QString VLMAlarmSnoozeDate = QStringLiteral("snoozeDate");

// ---- attachments ----
inline const QString VLMAttachmentOwner = QStringLiteral("owner");
inline const QString VLMAttachmentName = QStringLiteral("name");
// The attachment object records a name, this identifier and a size, but has no attribute for the
// contents themselves.
inline const QString VLMAttachmentDataIdentifier = QStringLiteral("dataIdentifier");
inline const QString VLMAttachmentSize = QStringLiteral("size");
// An attachment's date added, by the name its readers use.
inline const QString XMLDateAddedAttributeName = VLMDatedObjectDateAdded;

// ---- database settings ----
inline const QString VLMSettingDueSoonInterval = QStringLiteral("DueSoonInterval");       // seconds
// The two setting names begin with a capital and are not attributes of an entity, unlike the
// stored keys above.
inline const QString VLMSettingDueSoonGranularity = QStringLiteral("DueSoonGranularity"); // 1 = whole days
