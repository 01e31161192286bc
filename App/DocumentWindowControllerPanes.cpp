// The window's content and its panes: the root view controller, the split
// view of perspective bar, sidebar, content and inspector, and what the panes
// take from the window (its database, its active perspective).

#include "App/Controller.h"
#include "App/Document.h"
#include "App/DocumentContentViewController.h"
#include "App/DocumentSplitViewController.h"
#include "App/DocumentWindowController.h"
#include "App/PerspectiveBarViewController.h"
#include "PlatformUI/Window.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDocumentWindowPanes, "velloc.documentwindow.panes")

namespace velloc {

DocumentContentViewController* DocumentWindowController::installDocumentContent()
{
    if (DocumentContentViewController* existing = documentContentViewController())
        return existing;
    auto* content = new DocumentContentViewController;
    setContentViewController(content);
    // The pane commands answer wherever the focus is in the window.
    window()->setNextResponder(content->splitViewController());
    PerspectiveBarViewController* bar = content->splitViewController()->perspectiveBarViewController();
    // A click on another perspective switches this window, keeping its frame.
    bar->setPerspectiveSwitchHandler([this](const QString& identifier) { switchToPerspectiveWithIdentifier(identifier, false); });
    // A rotor choice switches the default database's front window.
    bar->setRotorItemLoader([](const QString& identifier) {
        platform::Error error;
        Document* document = Controller::defaultDocument(&error);
        if (!document) {
            qCWarning(lcDocumentWindowPanes).noquote()
                << QStringLiteral("Choosing the perspective %1 from the rotor found no default document: %2").arg(identifier, error.localizedDescription());
            return;
        }
        DocumentWindowController* front = frontWindowControllerForDefaultDocument();
        if (!front)
            front = document->documentWindowControllers().value(0);
        if (front)
            front->switchToPerspectiveWithIdentifier(identifier, false);
    });
    return content;
}

DocumentContentViewController* DocumentWindowController::documentContentViewController() const
{
    return dynamic_cast<DocumentContentViewController*>(contentViewController());
}

DocumentSplitViewController* DocumentWindowController::splitViewController() const
{
    DocumentContentViewController* content = documentContentViewController();
    return content ? content->splitViewController() : nullptr;
}

void DocumentWindowController::showPerspectivesOfDatabaseInPanes(VLMEditingContext* editingContext, VLMXMLDataStore* store)
{
    if (DocumentSplitViewController* split = splitViewController())
        split->perspectiveBarViewController()->showPerspectivesOfDatabase(editingContext, store);
}

void DocumentWindowController::perspectiveDidBecomeActiveInPanes(const QString& identifier)
{
    DocumentSplitViewController* split = splitViewController();
    if (!split)
        return;
    split->perspectiveBarViewController()->setActivePerspectiveIdentifier(identifier);
    split->sidebarTabDidBecomeActive(identifier);
    split->updateSidebarVisibilityForPerspective(identifier);
}

} // namespace velloc
