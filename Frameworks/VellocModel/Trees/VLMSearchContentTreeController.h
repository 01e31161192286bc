#pragma once
// The Search tab's content: what the window's search field finds, in the
// scope the person picked.
//
// Scopes (the search field's menu):
// - Local ("Search Here"): the current perspective's content, given as its
//   content predicate (VLMPerspectiveSettingsProtocol::contentPredicate,
//   which carries the perspective's own completion filter); without one,
//   every action. The tree's completion filter is then "all".
// - Remaining: remaining actions (the completion filter "incomplete").
// - Everything: every action, completed and dropped ones too ("all").
// Outside the local scope the scope is what the completion filter stands
// for ("all" everything, "incomplete" remaining, anything else local), so a
// filter set on the tab's perspective moves the scope with it.
//
// The search words must each be in the action's name or its note (folded:
// case and accents never count; quoted phrases kept, VLMSearchTermsFromString),
// on top of the tab's other filters (duration, flag). The rows are laid out
// as the Projects content lays them out: projects with their actions and
// groups below, a row shown when it matches or holds a row that does; above
// them the inbox items (the top of each inbox chain) with their children.
// Without sources the tree searches the whole database; with sources (the
// sidebar's selected projects and folders, as in the Projects content) only
// their projects. Grouping is the Projects content's (none, or by folder).
//
// Which rows are shown is worked out once for the whole database (the search
// words first, so an action they rule out is never read further) and kept as
// the number of results at and below each shown row; a change re-evaluates
// the actions it touches and moves their counts along the rows above them,
// so an edit costs its own chain, and the top level holds only rows that are
// shown. Any change of the words, filters or scope works it out afresh.
// Main thread only.

#include "VellocModel/Trees/VLMContentTreeControllers.h"

#include <unordered_map>

enum class VLMSearchScope : int {
    Local = 1,      // "Search Here"
    Remaining = 2,  // "Search Remaining"
    Everything = 3, // "Search Everything"
};
// "local", "remaining", "everything"; any other string reads as local.
QString VLMSearchScopeString(VLMSearchScope scope);
VLMSearchScope VLMSearchScopeFromString(const QString& string);
// The completion filter a scope searches with ("incomplete", "all"; none for local).
QString VLMActionFilterForSearchScope(VLMSearchScope scope);
// The scope a completion filter stands for ("remaining" reads as "incomplete").
VLMSearchScope VLMSearchScopeForActionFilter(const QString& filter);

// Observable: the scope (its integer value), also when the completion filter moves it.
inline const QString VLMSearchContentTreeControllerSearchScopeKey = QStringLiteral("searchScope");

class VLMSearchContentTreeController : public VLMProjectsContentTreeController {
public:
    VLMSearchContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                   BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr);
    ~VLMSearchContentTreeController() override;

    VLMSearchScope searchScope() const;
    // Arranges the tree for the scope (announced with will/did).
    void setSearchScope(VLMSearchScope scope);
    // What the local scope searches in (none: every action).
    const TDOPredicatePtr& localScopePredicate() const { return localPredicate_; }
    void setLocalScopePredicate(TDOPredicatePtr contentPredicate);

    // Whether the action is a result by itself: the scope, the filters and
    // every search word (in its name or note).
    bool taskMatchesSearch(const VLMTask* task) const;

    // "Search".
    QString exportTitle() const override;
    QVariant valueForKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    // The top level holds inbox items beside the projects, worked out from
    // the rows' results: it is arranged whole.
    bool arrangesChangedChildrenOnly(const BKTreeNode* node) const override;

private:
    // The criteria rows were last evaluated with; a difference starts afresh.
    struct Criteria {
        QString filter;
        QString search;
        const VLMTreeDescription* duration = nullptr;
        const VLMTreeDescription* flagged = nullptr;
        bool operator==(const Criteria&) const = default;
    };
    // A shown row: the row it was counted under (none: the top level), the
    // results at and below it, and whether it is one itself.
    struct Row {
        const VLMTask* parent = nullptr;
        int count = 0;
        bool matches = false;
    };
    void refreshCriteria() const;
    bool matchesNow(const VLMTask* task) const;
    void ensureRows() const;
    // The row's entry, made under its row parent when new.
    Row& rowOf(const VLMTask* task) const;
    // Adds `delta` results to the row and every row it was counted under.
    void addAlong(const VLMTask* task, int delta) const;
    void noteTaskChanged(const VLMTask* task);
    void forgetRows();

    bool local_ = false;
    TDOPredicatePtr localPredicate_;

    mutable Criteria criteria_;
    mutable bool criteriaValid_ = false;
    mutable TDOPredicatePtr filterPredicate_, durationPredicate_, flaggedPredicate_, searchPredicate_;
    mutable std::unordered_map<const VLMTask*, Row> rows_;
    mutable bool rowsValid_ = false;
    // The shown top-level rows in outline order (inbox items first).
    mutable std::vector<platform::KeyValueObservable*> topLevel_;
    mutable bool topLevelValid_ = false;
};
