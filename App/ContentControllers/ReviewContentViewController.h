#pragma once
// The Review perspective's centre pane: the content of the project under
// review (a VLMReviewContentTreeController bound to the Review sidebar's
// VLMReviewTabTreeController) under the review bar (ReviewBarView), which
// follows the content tree's observable review keys.
//
// Commands: "viewPreviousProject:", "viewNextProject:" (enabled by the
// content's canViewPreviousProject / canViewNextProject) and
// "markProjectReviewed:" (enabled by canMarkReviewed; the window's Mark
// Reviewed command sends it here while the Review perspective is shown).
//
// Observable keys (each follows the content tree's key of the same meaning):
// "canViewPreviousProject", "canViewNextProject", "canMarkReviewed",
// "hasSelectedProject", "reviewSessionStatusString", "reviewScheduleString",
// "lastReviewString".

#include "App/ContentControllers/ContentViewController.h"
#include "App/ContentControllers/ReviewBarView.h"
#include "Platform/ObservationToken.h"

#include <QPointer>
#include <vector>

class VLMReviewContentTreeController;
class VLMReviewTabTreeController;

namespace velloc {

inline const QString ReviewContentViewControllerHasSelectedProjectKey = QStringLiteral("hasSelectedProject");
inline const QString ReviewContentViewControllerReviewScheduleStringKey = QStringLiteral("reviewScheduleString");
inline const QString ReviewContentViewControllerLastReviewStringKey = QStringLiteral("lastReviewString");

class ReviewContentViewController : public ContentViewController {
public:
    ReviewContentViewController(const QString& identifier, DocumentWindowController* windowController,
                                SidebarTabViewController* sidebar, VLMPerspectiveProtocol* perspective);
    ~ReviewContentViewController() override;

    // The tree controller, typed (none before it is made).
    VLMReviewContentTreeController* reviewContentTreeController() const;
    // The sidebar's review tree the content is bound to (none unbound).
    VLMReviewTabTreeController* sidebarReviewTreeController() const;
    // The auxiliary bar: the review bar, made with the view.
    ReviewBarView* reviewBar() const { return reviewBar_; }
    // Puts the bar above the outline; it is added once, however often this runs.
    void addAuxilliaryBarIfNecessary();

    // The review values the bar shows, from the content tree controller.
    bool canViewPreviousProject() const;
    bool canViewNextProject() const;
    bool canMarkReviewed() const;
    bool hasSelectedProject() const;
    QString reviewSessionStatusString() const;
    QString reviewScheduleString() const;
    QString lastReviewString() const;
    ReviewBarState reviewBarState() const;

    // The commands (also actions under their selector names).
    void viewPreviousProject();
    void viewNextProject();
    // Marks the sidebar's selected project reviewed (the model moves the
    // session on); when this pane has the focus the content is arranged and,
    // left without a selection, selects the reviewed project's row. Without a
    // selected project nothing changes (a NOTREACHED record).
    void markProjectReviewed();

    // Binds the content to a review tab tree directly (what binding to the
    // Review sidebar tab controller does with its tree).
    void bindToReviewTabTreeController(VLMReviewTabTreeController* sidebarTree);

    // ContentViewController
    bool wantsHeaderView() const override { return false; }
    bool hasViewOptions() const override { return true; }
    // While searching: "No matching items here"; otherwise none.
    QString noContentTitle() const override;
    bool noContentIsForFailedSearch() const override;

    QVariant valueForKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;
    QString responderName() const override { return QStringLiteral("ReviewContentViewController"); }

protected:
    std::unique_ptr<VLMTreeController> newTreeController() override;
    // Only a Review sidebar tab controller over a review tab tree binds.
    void bindContentToSidebarTabViewController(SidebarTabViewController* sidebar) override;
    void viewDidLoad() override;

private:
    void updateReviewBar();

    QPointer<ReviewBarView> reviewBar_;
    std::vector<platform::ObservationToken> barObservations_;
};

} // namespace velloc
