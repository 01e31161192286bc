#pragma once
// The content trees of custom perspectives: the rows a perspective's live
// fetch (VLMLivePerspectiveFetch) matches, laid out as the perspective says.
//
// - VLMCustomActionsPerspectiveContentTreeController: in action mode the
//   matching actions as a flat list (rows have no children); in project mode
//   the matching projects with their matching actions below.
// - VLMCustomProjectsPerspectiveContentTreeController: always a hierarchy. In
//   project mode the matching projects, each with the actions below it that
//   match the perspective's rules (a group stays to hold a matching action;
//   a matching project with no matching action is a row of its own); in
//   action mode the matching actions in their places, under the inbox items
//   and projects that hold them.
//
// The content is followed incrementally: an action that starts or stops
// matching is one insertion or removal at its level, heard when the live
// fetch announces it (or, for what the tree evaluates itself, the actions
// below a project row, when the database says it changed). The fetch's
// settings (the ones its rows were evaluated with) decide the layout, so the
// rows and their layout never disagree; the perspective's grouping and
// sorting are read again before the next display after it changed (the
// owner's before-display hook), and at once when the fetch announces rows
// evaluated with new settings. A perspective whose rules this version cannot
// apply shows nothing and says so (canApplyPerspectiveRules, observable).
//
// Sorting and grouping are the content trees' own (the sort and collation
// descriptions of VLMContentTreeController), selected by the perspective's
// sortIdentifier and collationIdentifier: a hierarchy sorts each level and
// is its own grouping; the flat list is grouped under group rows as the
// perspective says ("none": not at all). layoutForSettings is the one place
// that decides between them.
//
// Edits: a new action in the flat list goes into the container of the row it
// is added beside (just after the selected row it follows, else just before
// the row it precedes; in a group, among the group's rows), into the inbox
// when there is none; at the top of a hierarchy it goes into the inbox;
// elsewhere into the row's action. It stays shown while it is being edited,
// as rows being edited do. Indent, outdent and move left are offered only in
// project mode (perspectiveMode 0), never on project rows and never out of
// a project; the flat list only adds and deletes.
//
// Main thread only.

#include "VellocModel/Trees/VLMBindingPoint.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include "Platform/Error.h"

#include <functional>
#include <memory>
#include <unordered_set>

class VLMCustomPerspectiveContentTreeController;
class VLMLivePerspectiveFetch;
class VLMPerspectiveProtocol;
class VLMPerspectiveSettingsProtocol;

// Observable keys of the custom trees (bools, announced with will/did).
inline const QString VLMCustomPerspectiveContentTreeCanApplyRulesKey = QStringLiteral("canApplyPerspectiveRules");
inline const QString VLMCustomPerspectiveContentTreeShowsProjectHierarchyKey = QStringLiteral("showsProjectHierarchy");

// What a custom perspective's content tree asks whoever shows it (the
// content view controller).
class VLMCustomPerspectiveContentTreeOwner : public BKTreeOwner {
public:
    // The perspective shown; its grouping and sorting are followed from it.
    virtual VLMPerspectiveProtocol* customPerspectiveContentTreeControllerPerspectiveSettings(
        VLMCustomPerspectiveContentTreeController* tree) = 0;
    // The live fetch of its rows (none: the tree is empty); asked when the
    // binding source point below cannot be read, and again by
    // updateTaskPredicatesWithRefetch(true).
    virtual VLMLivePerspectiveFetch* customPerspectiveContentTreeControllerLivePerspectiveFetch(
        VLMCustomPerspectiveContentTreeController* tree) = 0;
    // Where the live fetch lives: a key whose value is the fetch as an object
    // value (platform::keyValueObjectVariant). The tree follows the point and
    // takes the fetch put there. Whoever puts a fetch there keeps it alive
    // until another takes its place. By default none.
    virtual VLMBindingPoint customProjectsPerspectiveContentTreeControllerLivePerspectiveFetchBindingSourcePoint(
        VLMCustomPerspectiveContentTreeController* tree);
    // Runs `block` just before any window next displays; by default through
    // the run loop's before-display queue.
    virtual void customPerspectiveContentTreeControllerPerformBeforeDisplay(VLMCustomPerspectiveContentTreeController* tree,
                                                                           std::function<void()> block);
};

class VLMCustomActionsPerspectiveContentTreeOwner : public VLMCustomPerspectiveContentTreeOwner {};
class VLMCustomProjectsPerspectiveContentTreeOwner : public VLMCustomPerspectiveContentTreeOwner {};

class VLMCustomPerspectiveContentTreeController : public VLMContentTreeController {
public:
    enum class Layout {
        Actions,           // the matching actions on their own
        ActionsInProjects, // the matching actions under what holds them
        Projects,          // the matching projects with their matching actions
    };

    ~VLMCustomPerspectiveContentTreeController() override;

    VLMCustomPerspectiveContentTreeOwner* customPerspectiveOwner() const { return owner_; }
    VLMLivePerspectiveFetch* livePerspectiveFetch() const { return fetch_; }
    VLMPerspectiveProtocol* perspective() const { return perspective_; }

    // Asks the owner again for the perspective and, with refetch, for the
    // live fetch (from the binding source point, else the callback), and
    // arranges the rows for the settings read.
    void updateTaskPredicatesWithRefetch(bool refetch);

    Layout layout() const { return layout_; }
    // A hierarchy, or the list grouped by project.
    bool showsProjectHierarchy() const override;
    // Whether the rows are evaluated in project mode (perspectiveMode 0).
    bool isInProjectMode() const { return projectMode_; }

    // False when the perspective's rules hold one this version cannot apply:
    // the tree then shows nothing.
    bool canApplyPerspectiveRules() const { return canApply_; }
    // What to tell the person then (VLMErrorPerspectiveRulesNotApplicable); none otherwise.
    platform::Error perspectiveRulesError() const;

    // The perspective's name; none without a perspective.
    QString exportTitle() const override;

    void objectDidBeginEditing(platform::KeyValueObservable* object) override;
    void objectDidEndEditing(platform::KeyValueObservable* object) override;

    QVariant valueForKey(const QString& key) const override;

protected:
    VLMCustomPerspectiveContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                              VLMCustomPerspectiveContentTreeOwner* owner);
    // The layout this tree gives rows evaluated with these settings: the one
    // place the grouping is decided.
    virtual Layout layoutForSettings(const VLMPerspectiveSettingsProtocol& settings) const = 0;
    // Binds the fetch and reads the settings; the subclass calls it once it is made.
    void start();

    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool canNodeHaveChildren(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    std::optional<Container> containerForNode(const BKTreeNode* node) const override;

    bool supportsEdit(BKTreeEdit edit) const override;
    bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const override;
    platform::KeyValueObservable* insertNewObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                            BKTreeEditor* editor, platform::Error* outError) override;
    platform::KeyValueObservable* insertNewGroupObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                                 platform::Error* outError) override;

private:
    struct Added {
        std::weak_ptr<BKTreeNode> parent;
        VLMTask* task = nullptr;
    };

    void bindLivePerspectiveFetch();
    void setLivePerspectiveFetch(VLMLivePerspectiveFetch* fetch);
    void observePerspective();
    void fetchDidChange(const platform::KeyValueChange& change);
    void scheduleSettingsCheck();
    // Reads the settings; arranges the tree when they changed (or `force`).
    void applySettings(bool force);
    void resolvePerspective();
    std::shared_ptr<const VLMPerspectiveSettingsProtocol> rowSettings() const;

    bool fetchContains(const TDOObject* object) const;
    // The row an action is under in a hierarchy: none at the top (a project's
    // root action, an inbox item not inside another).
    static VLMTask* hierarchyParent(const VLMTask* task);
    // Rows kept whatever the rules say: being edited, or just added and not yet cleaned up.
    bool isPinned(const VLMTask* task) const;
    std::vector<VLMTask*> pinnedTasks() const;
    // Action-mode hierarchy: the matching (and pinned) actions and everything above them.
    const std::unordered_set<const VLMTask*>& shownActions() const;
    // Project mode: whether an action below a project row is shown.
    bool actionMatches(const VLMTask* task) const;
    bool actionIsShownInProject(const VLMTask* task) const;
    VLMTask* placeNewTaskAtTopLevel(const BKTreeNodeInsertionLocation& location, platform::Error* outError);
    void rememberAdded(const BKTreeNodeInsertionLocation& location, platform::KeyValueObservable* made);
    void noteRowsChanged(const std::vector<TDOObject*>& objects, bool removed);
    void noteEveryRowChanged();

    VLMCustomPerspectiveContentTreeOwner* owner_;
    VLMPerspectiveProtocol* perspective_ = nullptr;
    VLMLivePerspectiveFetch* fetch_ = nullptr;
    std::shared_ptr<const VLMPerspectiveSettingsProtocol> applied_; // the fetch's settings last applied
    Layout layout_ = Layout::Actions;
    bool projectMode_ = false;
    bool canApply_ = true;
    QString collation_; // the perspective's, as last applied
    QString sort_;
    TDOPredicatePtr actionPredicate_;
    std::unordered_set<const platform::KeyValueObservable*> editing_;
    mutable std::vector<Added> added_;
    mutable std::unordered_set<const VLMTask*> shown_;
    mutable bool shownIsCurrent_ = false;
    mutable QString shownFilter_, shownSearch_; // what shown_ was worked out with
    bool settingsCheckQueued_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    platform::ObservationToken pointObservation_;
    platform::ObservationToken fetchObservation_;
    platform::ObservationToken perspectiveObservation_;
};

class VLMCustomActionsPerspectiveContentTreeController final : public VLMCustomPerspectiveContentTreeController {
public:
    VLMCustomActionsPerspectiveContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                                     VLMCustomActionsPerspectiveContentTreeOwner* owner);

protected:
    Layout layoutForSettings(const VLMPerspectiveSettingsProtocol& settings) const override;
};

class VLMCustomProjectsPerspectiveContentTreeController final : public VLMCustomPerspectiveContentTreeController {
public:
    VLMCustomProjectsPerspectiveContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                                      VLMCustomProjectsPerspectiveContentTreeOwner* owner);

protected:
    Layout layoutForSettings(const VLMPerspectiveSettingsProtocol& settings) const override;
};
