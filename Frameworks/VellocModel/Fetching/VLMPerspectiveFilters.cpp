/*
 * Builds the filter predicates for actions and tags, each one once in a function-local static, so
 * that later calls share the same predicate. The five action filters give one condition in three
 * forms: its text, the keys it reads and a test on VLMTask. A change to a condition has to be made
 * in all three. The tag filters are built from key path comparisons instead, and the sidebar's
 * string picks one of them.
 */
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"

#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"

TDOPredicatePtr effectiveNextTaskFilterPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(
        QStringLiteral("(available == YES AND projectInfo == nil AND (nextTaskOfProjectInfo == YES OR "
                       "containingProjectContainsSingletons == YES OR effectiveInInbox == YES))"),
        {VLMTaskAvailable, VLMTaskProjectInfo, VLMTaskNextTaskOfProjectInfo, VLMTaskContainingProjectContainsSingletons,
         VLMTaskEffectiveInInbox},
        [](const VLMTask* t) {
            // The root of a project fails here even when it is available. An available action of
            // the inbox passes through the last alternative, without being the next action of a
            // project.
            return t->isAvailable() && !t->isProjectRoot()
                && (t->isNextTaskOfProjectInfo() || t->containingProjectContainsSingletons() || t->isEffectiveInInbox());
        });
    return p;
}

TDOPredicatePtr effectiveAvailableTaskFilterPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(QStringLiteral("available == YES"), {VLMTaskAvailable},
                                                              [](const VLMTask* t) { return t->isAvailable(); });
    return p;
}

TDOPredicatePtr effectiveRemainingTaskFilterPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(QStringLiteral("remaining == YES"), {VLMTaskRemaining},
                                                              [](const VLMTask* t) { return t->isRemaining(); });
    return p;
}

TDOPredicatePtr droppedTaskFilterPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(QStringLiteral("effectiveDropped == YES"), {VLMTaskEffectiveDropped},
                                                              [](const VLMTask* t) { return t->isEffectiveDropped(); });
    return p;
}

TDOPredicatePtr completedTaskFilterPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(QStringLiteral("effectiveCompleted == YES"), {VLMTaskEffectiveCompleted},
                                                              [](const VLMTask* t) { return t->isEffectiveCompleted(); });
    return p;
}

TDOPredicatePtr tagFilterPredicateForTagModeSidebarFilter(const QString& filter)
{
    static const TDOPredicatePtr active = TDOKeyPathEqualToValuePredicate(VLMEffectiveStatusKey, VLMStatusActive);
    static const TDOPredicatePtr onHold = TDOKeyPathEqualToValuePredicate(VLMEffectiveStatusKey, VLMStatusInactive);
    // An active tag with a count of 0 passes `active` but not this one, and a tag on hold with a
    // count of 3 fails on its status.
    static const TDOPredicatePtr available = TDOAndPredicateFromPredicates(
        {active, TDOKeyPathCompareToValuePredicate(VLMContextAvailableTaskCount, TDOPredicateGreaterThan, 0)});
    if (filter == VLMPerspectiveActiveTagsSidebarFilter)
        return active;
    if (filter == VLMPerspectiveOnHoldTagsSidebarFilter)
        return onHold;
    if (filter == VLMPerspectiveAvailableTagsSidebarFilter)
        return available;
    // VLMPerspectiveAllTagsSidebarFilter has no branch of its own and ends here too, like an empty
    // string.
    return TDOTruePredicate();
}
