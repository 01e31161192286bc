#pragma once
// The content panes of the perspectives: which content tree each makes, how
// it follows its sidebar tab, its filter identifiers and its special rows.
//
// - Inbox: the inbox's actions; follows no sidebar. Filter: the tree's
//   completion filter ("available", "incomplete", "all"; the inbox offers no "next").
// - Projects: the actions of the Projects tab's selected projects and
//   folders. Filter: the tab's smart group with the tree's completion filter.
// - Tags: the actions of the Tags tab's selected tags. Filter: as Projects,
//   with the tags' smart groups.
// - Flagged: the flagged remaining actions, whatever its sidebar selects.
// - Custom perspectives: the rows their live fetch matches (tag mode: the
//   actions pane; project mode: the projects pane).
// - Forecast, Nearby and Search: a pane that says the view is not available
//   yet, over an empty outline.
//
// Filter identifiers (setFilterIdentifier → smart group / completion filter):
//   Projects: "next" → active-projects/next, "available" → active-projects/
//   available, "all…" → all-projects/all, else remaining-projects/incomplete.
//   Tags: "next" → active-contexts/next, "available" → available-contexts/
//   available, "all…" → all-contexts/all, else available-contexts/incomplete.
// Reading them back gives the same identifier.

#include "App/ContentControllers/ContentViewController.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMCustomPerspectiveTreeControllers.h"
#include "VellocModel/Trees/VLMTagsContentTreeController.h"

#include <memory>

class VLMLivePerspectiveFetch;

namespace velloc {

// The smart groups the filter identifiers select.
inline const QString ContentViewControllerActiveProjectsSmartGroup = QStringLiteral("active-projects");
inline const QString ContentViewControllerRemainingProjectsSmartGroup = QStringLiteral("remaining-projects");
inline const QString ContentViewControllerAllProjectsSmartGroup = QStringLiteral("all-projects");
inline const QString ContentViewControllerActiveTagsSmartGroup = QStringLiteral("active-contexts");
inline const QString ContentViewControllerAvailableTagsSmartGroup = QStringLiteral("available-contexts");
inline const QString ContentViewControllerAllTagsSmartGroup = QStringLiteral("all-contexts");

class InboxContentViewController : public ContentViewController {
public:
    using ContentViewController::ContentViewController;
    ~InboxContentViewController() override;

    bool hasViewOptions() const override { return true; }
    bool noContentIsForFailedSearch() const override { return isFilteringBySearchString(); }
    // The identifier of the tree's completion filter.
    QString filterIdentifier() const override;
    // The completion filter of that identifier ("next": the available ones,
    // all of which are next); none when the tree offers none such.
    void setFilterIdentifier(const QString& identifier) override;

protected:
    std::unique_ptr<VLMTreeController> newTreeController() override;
    // Always: the inbox follows no sidebar.
    void bindContentToSidebarTabViewController(SidebarTabViewController* sidebar) override;
};

class ProjectsContentViewController : public ContentViewController {
public:
    using ContentViewController::ContentViewController;
    ~ProjectsContentViewController() override;

    bool hasViewOptions() const override { return true; }
    bool noContentIsForFailedSearch() const override { return isFilteringBySearchString(); }
    QString filterIdentifier() const override;
    void setFilterIdentifier(const QString& identifier) override;
    // The selected collation's identifier (empty: none).
    QString collationIdentifier() const;
    // The first available collation with the identifier (nothing when none
    // has it); the no-content view is refreshed either way.
    void setCollationIdentifier(const QString& identifier);
    // Group rows of a tree collated by folder: "VLMFolder"; the inbox marker: "VLMCollationMarker".
    QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override;

protected:
    std::unique_ptr<VLMTreeController> newTreeController() override;
    // Follows a Projects tab (a VLMProjectsTabTreeController); anything else is skipped.
    void bindContentToSidebarTabViewController(SidebarTabViewController* sidebar) override;
};

class TagsContentViewController : public ContentViewController, public VLMTagsContentTreeOwner {
public:
    using ContentViewController::ContentViewController;
    ~TagsContentViewController() override;

    bool hasViewOptions() const override { return true; }
    bool noContentIsForFailedSearch() const override { return isFilteringBySearchString(); }
    QString filterIdentifier() const override;
    void setFilterIdentifier(const QString& identifier) override;
    // The no-tags marker: "VLMContext"; the inbox marker: "VLMInboxMarker".
    QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override;

    // VLMTagsContentTreeOwner: the Tags tab given at creation; a plain move
    // (not a copy) takes the other tags away.
    VLMTagsTabTreeController* tagsContentTreeControllerTagsTabTreeController(VLMTagsContentTreeController* tree) override;

protected:
    std::unique_ptr<VLMTreeController> newTreeController() override;
    // The tag rows are the grouping by tag: a "tag" collation adds none.
    QVariant perspectiveTreeSetting(const QString& key) const override;
    // Follows a Tags tab (a VLMTagsTabTreeController) with a tags content tree.
    void bindContentToSidebarTabViewController(SidebarTabViewController* sidebar) override;
};

// The Flagged content tree follows no sidebar selection: it always shows the
// flagged remaining actions, so the pane binds as the inbox does.
class FlaggedItemsContentViewController : public TagsContentViewController {
public:
    using TagsContentViewController::TagsContentViewController;
    ~FlaggedItemsContentViewController() override;

    // The completion filter's identifier: the Flagged sidebar has no smart groups.
    QString filterIdentifier() const override;

protected:
    std::unique_ptr<VLMTreeController> newTreeController() override;
    // Flagged rows are actions: grouping them by tag is the perspective's to choose.
    QVariant perspectiveTreeSetting(const QString& key) const override
    {
        return ContentViewController::perspectiveTreeSetting(key);
    }
    void bindContentToSidebarTabViewController(SidebarTabViewController* sidebar) override;
};

// What the sidebar tab gives a custom perspective's pane.
class CustomPerspectiveContentViewController {
public:
    virtual ~CustomPerspectiveContentViewController() = default;
    virtual VLMPerspectiveProtocol* customPerspectiveSettings() const = 0;
    // The perspective edited: the tree refetches and rebuilds.
    virtual void setCustomPerspectiveSettings(VLMPerspectiveProtocol* perspective) = 0;
    virtual VLMLivePerspectiveFetch* livePerspectiveFetch() const = 0;
    // Not owned: the sidebar tab keeps it alive while it is set.
    virtual void setLivePerspectiveFetch(VLMLivePerspectiveFetch* fetch) = 0;
};

// What the two custom perspective panes add to the built-in pane they
// extend: the perspective and its live fetch, which the content tree follows
// instead of the sidebar.
template <class Pane>
class CustomPerspectivePane : public Pane, public CustomPerspectiveContentViewController {
public:
    CustomPerspectivePane(const QString& identifier, DocumentWindowController* windowController,
                          SidebarTabViewController* sidebar, VLMPerspectiveProtocol* perspective);
    ~CustomPerspectivePane() override;

    VLMPerspectiveProtocol* customPerspectiveSettings() const override { return custom_; }
    void setCustomPerspectiveSettings(VLMPerspectiveProtocol* perspective) override;
    VLMLivePerspectiveFetch* livePerspectiveFetch() const override { return fetch_; }
    void setLivePerspectiveFetch(VLMLivePerspectiveFetch* fetch) override;
    QVariant valueForKey(const QString& key) const override;

protected:
    std::unique_ptr<VLMTreeController> newTreeController() override;
    // The custom tree follows its live fetch, not the sidebar.
    void bindContentToSidebarTabViewController(SidebarTabViewController* sidebar) override;

private:
    class Owner;
    VLMPerspectiveProtocol* custom_;
    VLMLivePerspectiveFetch* fetch_ = nullptr;
    std::unique_ptr<Owner> owner_;
};

extern template class CustomPerspectivePane<TagsContentViewController>;
extern template class CustomPerspectivePane<ProjectsContentViewController>;

// Tag mode: the matching actions.
class CustomActionsPerspectiveContentViewController : public CustomPerspectivePane<TagsContentViewController> {
public:
    using CustomPerspectivePane::CustomPerspectivePane;
};

// Project mode: the matching projects with their actions.
class CustomProjectsPerspectiveContentViewController : public CustomPerspectivePane<ProjectsContentViewController> {
public:
    using CustomPerspectivePane::CustomPerspectivePane;
};

// Forecast, Nearby and Search until their panes exist: an empty outline under
// the no-content view, whose title says that the view is not available yet.
class UnavailableContentViewController : public ContentViewController {
public:
    using ContentViewController::ContentViewController;
    ~UnavailableContentViewController() override;

    bool wantsHeaderView() const override { return false; }
    // "The Forecast view is not available yet." (one sentence per perspective).
    QString noContentTitle() const override;
    static QString unavailableMessageForIdentifier(const QString& perspectiveIdentifier);

protected:
    std::unique_ptr<VLMTreeController> newTreeController() override;
    void bindContentToSidebarTabViewController(SidebarTabViewController*) override {}
};

// The factory the built-in table registers for a content pane class, by the
// built-in perspective identifier (none for an identifier without a class here).
std::unique_ptr<ContentViewController> makeBuiltinContentViewController(const QString& perspectiveIdentifier,
                                                                        DocumentWindowController* windowController,
                                                                        SidebarTabViewController* sidebar,
                                                                        VLMPerspectiveProtocol* perspective);
// The custom perspective's pane for its mode (tag mode: actions; project mode: projects).
std::unique_ptr<ContentViewController> makeCustomPerspectiveContentViewController(const QString& identifier,
                                                                                  DocumentWindowController* windowController,
                                                                                  SidebarTabViewController* sidebar,
                                                                                  VLMPerspectiveProtocol* perspective);

} // namespace velloc
