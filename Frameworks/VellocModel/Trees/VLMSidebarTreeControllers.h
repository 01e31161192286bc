#pragma once
// The sidebar's trees: the Projects tab (folders and projects in outline
// order, the inbox marker on top when asked) and the Tags tab (the tag
// hierarchy, the no-tags marker on top when asked). Each follows only the
// objects it shows: an edit of an action arranges no sidebar level (a tag's
// own counts, which the available filter reads, come as changes of the tag).

#include "VellocModel/TesselDataObjects/TDOPredicate.h"
#include "VellocModel/Trees/VLMTreeController.h"

// The Projects tab's filters (the strings a perspective stores).
inline const QString VLMProjectsSidebarFilterActive = QStringLiteral("active-projects");       // active projects and folders
inline const QString VLMProjectsSidebarFilterRemaining = QStringLiteral("remaining-projects"); // also projects on hold
inline const QString VLMProjectsSidebarFilterAll = QStringLiteral("all-projects");             // completed and dropped too

class VLMProjectsTabTreeController : public VLMTreeController {
public:
    // The filter and the inbox marker come from the settings when they name them
    // (by default active projects, with the inbox marker).
    VLMProjectsTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                 BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr);

    const QString& sidebarFilter() const { return filter_; }
    // An unknown filter shows everything.
    void setSidebarFilter(const QString& filter);
    bool showsInboxMarker() const { return showsInbox_; }
    void setShowsInboxMarker(bool shows);

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool canNodeHaveChildren(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    bool supportsEdit(BKTreeEdit edit) const override;

private:
    QString filter_ = VLMProjectsSidebarFilterActive;
    bool showsInbox_ = true;
};

class VLMTagsTabTreeController : public VLMTreeController {
public:
    // The filter is a tag sidebar filter (VLMPerspectiveFilters.h; by default
    // active tags); the no-tags marker is shown on top by default.
    VLMTagsTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                             BKTreeOwner* treeOwner, const VLMTreeSettings* settings = nullptr);

    const QString& sidebarFilter() const { return filter_; }
    void setSidebarFilter(const QString& filter);
    bool showsNoTagsMarker() const { return showsNoTags_; }
    void setShowsNoTagsMarker(bool shows);

protected:
    std::vector<platform::KeyValueObservable*> modelChildrenOfNode(const BKTreeNode* node) const override;
    bool canNodeHaveChildren(const BKTreeNode* node) const override;
    bool shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;
    void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                          const std::vector<TDOObject*>& deleted) override;
    bool supportsEdit(BKTreeEdit edit) const override;

private:
    QString filter_;
    TDOPredicatePtr predicate_;
    bool showsNoTags_ = true;
};
