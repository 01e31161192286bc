#pragma once
// The content trees: the actions a perspective shows under its action filter
// and search string. A row is shown when it passes both, or when a row below
// it does (a group stays to hold its shown actions). A row being edited stays
// shown until editing ends (BKTreeController::objectDidBeginEditing).
//
// - VLMInboxContentTreeController: the inbox's actions (assigned ones too),
//   their groups' children under them; new actions go into the inbox.
// - VLMProjectsContentTreeController: the projects of its sources (the
//   sidebar's selected projects, and every project inside a selected folder,
//   in outline order), each a row with its actions and groups below.
//   makeContentAssociationWithSidebarTreeController makes the sidebar's
//   selection the sources.

#include "VellocModel/TesselDataObjects/TDOPredicate.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <memory>

class VLMProjectsTabTreeController;

// The content's action filters (the strings a perspective stores).
inline const QString VLMActionFilterNext = QStringLiteral("next");
inline const QString VLMActionFilterAvailable = QStringLiteral("available");
inline const QString VLMActionFilterRemaining = QStringLiteral("incomplete"); // "remaining" reads the same
inline const QString VLMActionFilterAll = QStringLiteral("all");

class VLMContentTreeController : public VLMTreeController {
public:
    // The filter comes from the settings when they name one (else remaining).
    VLMContentTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                             BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr);

    const QString& actionFilter() const { return filter_; }
    // An unknown filter shows every action.
    void setActionFilter(const QString& filter);
    const QString& searchString() const { return search_; }
    // Terms as VLMSearchPredicate reads them; empty shows everything the filter does.
    void setSearchString(const QString& searchString);

protected:
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    // Whether an action passes the filter and the search by itself.
    bool taskMatches(const VLMTask* task) const;
    // Whether it or an action below it does.
    bool taskIsShown(const VLMTask* task) const;

private:
    QString filter_;
    QString search_;
    TDOPredicatePtr filterPredicate_;
    TDOPredicatePtr searchPredicate_;
};

class VLMInboxContentTreeController : public VLMContentTreeController {
public:
    using VLMContentTreeController::VLMContentTreeController;

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    std::optional<Container> containerForNode(const BKTreeNode* node) const override;
};

class VLMContentTreeAssociation;

class VLMProjectsContentTreeController : public VLMContentTreeController {
public:
    using VLMContentTreeController::VLMContentTreeController;
    ~VLMProjectsContentTreeController() override;

    // Projects (by either object) and folders; anything else is left out.
    void setSourceObjects(const std::vector<TDOObject*>& sources);
    const std::vector<TDOObject*>& sourceObjects() const { return sources_; }

    // Follows the sidebar's selection (enabled, and applied at once) until
    // the association is disabled, invalidated or destroyed.
    std::unique_ptr<VLMContentTreeAssociation> makeContentAssociationWithSidebarTreeController(
        VLMProjectsTabTreeController* sidebar);

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    std::optional<Container> containerForNode(const BKTreeNode* node) const override;
    bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;

private:
    std::vector<TDOObject*> sources_;
};

// A sidebar tree's selection deciding what a content tree shows.
class VLMContentTreeAssociation {
public:
    VLMContentTreeAssociation(VLMProjectsTabTreeController* sidebar, VLMProjectsContentTreeController* content);
    ~VLMContentTreeAssociation();

    bool isEnabled() const { return enabled_; }
    // Follows the selection again, taking it over at once.
    void enable();
    // Stops following; the content keeps what it shows.
    void disable();
    // Stops for good and forgets both trees (either may go away afterwards).
    void invalidate();
    bool isValid() const { return sidebar_ != nullptr; }

private:
    void apply();

    VLMProjectsTabTreeController* sidebar_;
    VLMProjectsContentTreeController* content_;
    platform::ObservationToken selection_;
    bool enabled_ = false;
};
