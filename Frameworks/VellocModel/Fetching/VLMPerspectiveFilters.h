#pragma once
// The filters of a perspective's rows, as predicates over actions (Task) and
// over tags (Context). They read only derived values the editing context
// keeps current (VLMDerivedValues), so a defer date passing, a tag put on
// hold or an earlier action completed reach them as those values change:
//
// - remaining: neither effectively completed nor dropped (`remaining`);
// - available: remaining and not blocked (`available`): its defer date (and
//   its containers') has passed, neither it nor a container nor one of its
//   tags is on hold, and no earlier action of a sequential project or group
//   remains;
// - next: the first available action of each project in outline order, as
//   the project's next action (`nextTaskOfProjectInfo`) says (groups with
//   remaining actions are gone through, not counted); in a single-actions
//   list and in the inbox every available action stands alone, so each one
//   is next. A project's root action is not an action of the list.
// - dropped / completed: effectively dropped / completed (a container's state counts).

#include "VellocModel/TesselDataObjects/TDOPredicates.h"

TDOPredicatePtr effectiveNextTaskFilterPredicate();
TDOPredicatePtr effectiveAvailableTaskFilterPredicate();
TDOPredicatePtr effectiveRemainingTaskFilterPredicate();
TDOPredicatePtr droppedTaskFilterPredicate();
TDOPredicatePtr completedTaskFilterPredicate();

// The tag sidebar's filters (the strings a perspective stores).
inline const QString VLMPerspectiveOnHoldTagsSidebarFilter = QStringLiteral("on-hold-contexts");   // on hold, itself or through a parent
inline const QString VLMPerspectiveActiveTagsSidebarFilter = QStringLiteral("active-contexts");    // neither on hold nor dropped
inline const QString VLMPerspectiveAvailableTagsSidebarFilter = QStringLiteral("available-contexts"); // active, with an available action of its own
inline const QString VLMPerspectiveAllTagsSidebarFilter = QStringLiteral("all-contexts");          // every tag, dropped ones too
// The predicate over tags of a sidebar filter; an unknown filter shows every tag.
TDOPredicatePtr tagFilterPredicateForTagModeSidebarFilter(const QString& filter);
