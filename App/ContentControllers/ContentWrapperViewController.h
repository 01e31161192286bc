#pragma once
// The centre of a document window: stays in place while perspectives change,
// shows a header above the content (the perspective's title, a status line,
// and the filter status with a button that clears the sidebar selection) and
// holds the active perspective's content pane in its container. While no
// content pane is installed the container shows a plain placeholder.
//
// The wrapper never owns a content pane (its sidebar tab does): installing
// reparents the pane's view into the container, removing takes it out again
// (hidden, parentless) before the tab may destroy the pane.
//
// Status texts are refreshed on the next turn of the event loop, coalesced:
// any number of requests in one turn give one refresh, and a request
// cancelled before that turn gives none. Requests are honoured only while the
// wrapper's view is in a document window whose controller has a document and
// is not clearing it.

#include "App/ContentControllers/ContentViewController.h"
#include "App/Theme/VLIFontRegistryClientRegistry.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "Platform/KeyValueObserving.h"
#include "PlatformUI/ViewController.h"

#include <QPointer>

class QLabel;
class QToolButton;
class QVBoxLayout;
class QStackedLayout;

namespace velloc {

class ContentHeaderView;
class ContentViewController;
class SidebarTab;

inline const QString ContentWrapperViewControllerContentViewControllerKey = QStringLiteral("contentViewController");

// The pane shown while nothing is installed: the theme's content background.
class ContentPlaceholderViewController : public platform::ViewController, public VLIThemedAppearanceClient {
public:
    ContentPlaceholderViewController();
    ~ContentPlaceholderViewController() override;
    QWidget* backgroundView() const { return background_; }
    void applyThemeColors();
    void themedAppearanceDidChange(VLIThemedAppearance*) override { applyThemeColors(); }

protected:
    QWidget* loadView() override;

private:
    QPointer<QWidget> background_;
};

class ContentWrapperViewController : public platform::ViewController,
                                     public ContentViewControllerHost,
                                     public platform::KeyValueObservable,
                                     public VLIThemedAppearanceClient,
                                     public VLIFontRegistryClient {
public:
    ContentWrapperViewController();
    ~ContentWrapperViewController() override;

    // Shows `controller`'s view in the container (not owned), the header
    // when it wants one, and queues a status refresh.
    void installContentViewController(ContentViewController* controller);
    // Resigns the installed pane, takes its view out and shows the
    // placeholder again; nothing when nothing is installed.
    void removeContentViewController();
    // None also once the installed pane was destroyed (its tab went first).
    ContentViewController* contentViewController() const override;
    // True queues a refresh of the status texts; false cancels a queued one.
    void setNeedsUpdateStatusText(bool needed = true) override;
    bool isUpdateStatusTextQueued() const { return updateStatusTextQueued_; }
    // Runs the refresh now (what the queued turn does).
    void updateStatusText();
    // The clear-filter button's action.
    void handleClearFilterButton();
    void sidebarTabDidBecomeActive(SidebarTab*) {}

    // The parts (for the window and tests).
    ContentHeaderView* headerView();
    QLabel* titleTextField();
    QLabel* statusTextField();
    QWidget* filterStatusContainerView();
    QLabel* filterStatusTextField();
    QLabel* filterStatusIcon();
    QToolButton* clearFilterButton();
    QWidget* containerView();
    ContentPlaceholderViewController* placeholderViewController() const { return placeholder_; }
    bool isHeaderVisible() const;

    void applyThemeColors();
    void applyFonts();
    void themedAppearanceDidChange(VLIThemedAppearance*) override { applyThemeColors(); }
    void fontRegistryDidChange(VLIFontRegistry*) override { applyFonts(); }

    // ContentWrapperViewControllerContentViewControllerKey: the installed pane (announced before and after it changes).
    QVariant valueForKey(const QString& key) const override;
    QString responderName() const override { return QStringLiteral("ContentWrapperViewController"); }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    bool canQueueStatusUpdate();
    // The installed pane while it lives; a pane destroyed while installed
    // leaves the placeholder in its place.
    ContentViewController* liveContent();
    void showPlaceholder(bool shown);

    QPointer<ContentHeaderView> header_;
    QPointer<QLabel> title_;
    QPointer<QLabel> status_;
    QPointer<QWidget> filterContainer_;
    QPointer<QLabel> filterStatus_;
    QPointer<QLabel> filterIcon_;
    QPointer<QToolButton> clearFilter_;
    QPointer<QWidget> container_;
    QStackedLayout* containerLayout_ = nullptr;
    ContentPlaceholderViewController* placeholder_ = nullptr; // a child: owned by this controller
    ContentViewController* content_ = nullptr;
    bool headerShown_ = true;
    bool updateStatusTextQueued_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velloc
