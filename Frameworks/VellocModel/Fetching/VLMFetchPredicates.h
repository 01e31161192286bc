#pragma once
// The model's own predicates: search, the perspectives' focus and tag rules,
// a project tested through its root action, and the named lists of actions
// (flagged, inbox, untagged, empty, completed). Each reads derived keys the
// editing context keeps current (availability, effective flags, the inbox
// state), so none reads the clock: the passing of time reaches them as the
// derived values change.

#include "VellocModel/TesselDataObjects/TDOPredicates.h"

#include <QStringList>

class VLMEditingContext;

class VLMTask;

// A predicate over actions that reads their typed values (no key is looked
// up by name per object, so a fetch of 100,000 actions is built in a few
// milliseconds); `format` and `keyPaths` are those of the same test written
// with key-path predicates, which is what live fetches follow. Anything but
// an action is refused.
TDOPredicatePtr VLMTaskPredicateWithTest(const QString& format, const QStringList& keyPaths, bool (*test)(const VLMTask*));

// ---- search ----
enum VLMSearchOption : unsigned {
    VLMSearchOptionNone = 0,
    VLMSearchOptionIncludeNotes = 1, // a term may match the note instead of the name
};
// The terms of a search field as a person types them: split on white space;
// a phrase in straight or curly double quotes is one term ("oat milk"); an
// unclosed quote runs to the end; empty terms are dropped.
QStringList VLMSearchTermsFromString(const QString& searchTerms);
// Every term is a part of the name (or, with VLMSearchOptionIncludeNotes, of
// the plain-text note), ignoring case and diacritics ("cafe" finds "Café"),
// folded as VLMNamedObject::matchesStringSearchTerm folds them. No terms: every object.
// Each name and note is folded once and kept (Fetching/VLMFoldedText.h).
TDOPredicatePtr VLMSearchPredicate(const QString& searchTerms, unsigned options);

// ---- perspectives ----
// Actions in one of the projects or folders named by identifier (a project by
// either of its objects), at any depth: a project's own root action, its
// actions and groups, and everything in the folder's projects and subfolders.
// Inbox items (also those already assigned to such a project) are not in it.
// Identifiers are kept, not objects: a project or folder deleted and brought
// back by undo counts again. For actions (Task); test projects through
// VLMProjectTaskCompareToUnderlyingPredicate.
TDOPredicatePtr VLMPerspectiveTaskInProjectsPredicate(const QStringList& focusedObjectIdentifiers,
                                                      const VLMEditingContext* editingContext);

enum VLMTagLogicalType : int {
    VLMTagLogicalTypeAll = 1, // the action carries every tag named
    VLMTagLogicalTypeAny = 2, // the action carries at least one
};
// Actions carrying the tags named by identifier. A tag stands for itself and
// the tags below it, as a person filing "Errands : Hardware" under "Errands"
// expects: an action tagged "Hardware" is an "Errands" action. Only the
// action's own tags count (a group's tags are not its children's). All of no
// tags holds for every action; any of no tags for none.
TDOPredicatePtr VLMPerspectiveTaggedTaskPredicate(const QStringList& tagIdentifiers, int logicalType,
                                                  const VLMEditingContext* editingContext);

// Tests a project (ProjectInfo) by `predicate` applied to its root action; an
// action is tested as it is. Its key paths are the predicate's below "task".
TDOPredicatePtr VLMProjectTaskCompareToUnderlyingPredicate(TDOPredicatePtr predicate);

// ---- named lists of actions (Task) ----
// Flagged (its own flag or a container's), remaining, and not a project's root action.
TDOPredicatePtr VLMTaskFlaggedRemainingActionPredicate();
// In the inbox, itself or through its group (completed ones too: views filter).
TDOPredicatePtr VLMTaskInInboxPredicate();
// Without tags, and not a project's root action (inbox items included), as the no-tags marker counts.
TDOPredicatePtr VLMTaskUntaggedActionPredicate();
// Without a name (none or empty), and not a project's root action: rows left blank.
TDOPredicatePtr VLMTaskEmptyActionPredicate();
// "dateCompleted = null" and "dateCompleted != nil": the action's own completion.
TDOPredicatePtr VLMTaskNotCompletedPredicate();
TDOPredicatePtr VLMTaskCompletedPredicate();
