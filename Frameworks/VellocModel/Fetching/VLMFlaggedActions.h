#pragma once
// The actions flagged by their own flag or a container's and remaining
// (projects' root actions among them): every action the flagged live fetch
// (VLMTaskFlaggedRemainingActionPredicate) can accept, kept per editing
// context so that making that fetch (each Flagged content tree without a
// store makes its own) evaluates these actions alone instead of every one.
// With them, the non-root ones in outline order, so that a Flagged content
// tree's top level is not sorted again for each tree.
//
// One per editing context, hung on it and made on first use by one pass
// over the actions; then kept from the context's objects-did-change
// notification, which names every action whose effective flag or
// completion changed (flagging a project or group names everything that
// inherits it): each change costs a lookup per action it names. The order
// is worked out when first asked for, and each member put in its place as it
// comes, goes or moves (its rank or container, or one above it, changed);
// it is forgotten when a change moves or brings many members at once, or
// folders or projects come or go, and the next ask works it out again.
//
// Both answer only for the context as its last processed change left it:
// until the set heard the latest objects-did-change notification (an
// observer heard before it may ask), and around a reset, they answer none
// and the caller reads the objects themselves; the order answers none too
// while changes wait to be processed (their ranks are not the order's).
// As with the database's counts, changes a context applies while loading
// are not heard: every load uses a fresh context. GUI thread only.

#include "Platform/NotificationCenter.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

#include <vector>

class TDOObject;
class VLMEditingContext;
class VLMTask;

class VLMFlaggedActions {
public:
    // The context's, made on first use (none without a context).
    static VLMFlaggedActions* forEditingContext(VLMEditingContext* editingContext);

    explicit VLMFlaggedActions(VLMEditingContext* editingContext);
    ~VLMFlaggedActions();
    VLMFlaggedActions(const VLMFlaggedActions&) = delete;
    VLMFlaggedActions& operator=(const VLMFlaggedActions&) = delete;

    // Effectively flagged and remaining: what the set holds.
    static bool isMember(const VLMTask* task);

    // The set, or none while it is not current (see above).
    const TDOObjectSet* currentActions() const;
    // The members that are not projects' root actions in outline order
    // (VLMActionsInOutlineOrder), or none while the set is not current or
    // changes wait to be processed.
    const std::vector<VLMTask*>* orderedActions();

private:
    void countEverything();
    void objectsDidChange(const platform::Notification& notification);
    // The members the change moved in the outline, into `moved`: false when
    // it moved too many, or folders or projects came or went.
    bool membersMovedBy(const platform::Notification& notification, std::vector<TDOObject*>& moved) const;
    void forgetOrder();

    VLMEditingContext* context_;
    TDOObjectSet actions_;
    std::vector<VLMTask*> ordered_;
    bool orderKnown_ = false;
    bool resetting_ = false;
    quint64 heard_ = 0; // the context's processedChangeCount when the set was last brought up to date
    platform::ObservationToken changes_;
    platform::ObservationToken willReset_;
    platform::ObservationToken didReset_;
};

// ---- the outline order of actions ----
// VLMSortedByRankPath's order (VLMCompareRankPaths with containers first,
// then the identifier) read from the objects along each action's rank path
// instead of a path built for it: steps are compared by object, and by rank
// and identifier only where two paths part.

bool VLMActionPrecedesInOutline(const VLMTask* a, const VLMTask* b);
// Live actions (not deleted) in that order, each container above them read
// once however many of them it holds.
std::vector<VLMTask*> VLMActionsInOutlineOrder(const std::vector<const VLMTask*>& tasks);
