/*
 * Builds a plain window that shows a database's projects in an outline, or just the document's
 * name when there is no database. Document and database may arrive before or after the window is
 * loaded: the setters store what they get and touch widgets only in a loaded window, and
 * makeWindow picks up the stored values. Both ways rebuild the content through showContent.
 */
#include "App/DocumentWindow/DocumentWindowController.h"

#include "App/ContentTableView/VLIOutlineViewControllerPlainProjects.h"
#include "App/Theme/BackgroundColorView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Document.h"
#include "PlatformUI/Window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velloc {

DocumentWindowController::DocumentWindowController(QObject* parent)
    : WindowController(nullptr, parent)
{
}

DocumentWindowController::~DocumentWindowController()
{
    // The outline and its tree go before the database can.
    projectsOutline_.reset();
}

void DocumentWindowController::setDocument(platform::Document* document)
{
    WindowController::setDocument(document);
    synchronizeWindowTitleWithDocumentName();
    // A document of another kind, or none, fails the cast and clears the database, so the previous
    // outline goes too.
    auto* database = dynamic_cast<DocumentWindowDatabase*>(document);
    setDatabase(database ? database->editingContext() : nullptr, database ? database->dataStore() : nullptr);
    if (isWindowLoaded() && document)
        if (auto* label = window()->findChild<QLabel*>(QStringLiteral("DocumentWindowContent")))
            label->setText(document->displayName());
}

void DocumentWindowController::setDatabase(VLMEditingContext* editingContext, VLMXMLDataStore* store)
{
    // The same pair again keeps the outline as it is; a new store alone is enough to rebuild it.
    if (editingContext == editingContext_ && store == store_)
        return;
    editingContext_ = editingContext;
    store_ = store;
    if (isWindowLoaded())
        showContent();
}

void DocumentWindowController::showWindow(QObject* sender)
{
    WindowController::showWindow(sender);
    // Set after the base call, so code that runs while the window first shows still reads false.
    hasShownWindow_ = true;
}

void DocumentWindowController::endEditing()
{
    if (isWindowLoaded())
        window()->makeFirstResponder(static_cast<platform::Responder*>(window()));
}

void DocumentWindowController::showContent()
{
    QWidget* content = content_;
    if (!content)
        return;
    auto* placeholder = content->findChild<QLabel*>(QStringLiteral("DocumentWindowContent"));
    // The controller goes before its view is looked up, so the search below works whether or not
    // it took the view with it.
    projectsOutline_.reset();
    if (auto* old = content->findChild<QWidget*>(QStringLiteral("ProjectsOutline")))
        delete old;
    if (editingContext_) {
        projectsOutline_ = std::make_unique<VLIPlainProjectsOutlineViewController>(editingContext_, store_);
        // Relies on the layout makeWindow gives the background. The placeholder, once hidden,
        // takes no room in it.
        content->layout()->addWidget(projectsOutline_->makeOutlineView(content));
    }
    if (placeholder)
        placeholder->setVisible(!editingContext_);
}

platform::Window* DocumentWindowController::makeWindow()
{
    auto* window = new platform::Window;
    window->resize(960, 640);
    // The content's background and font follow the theme.
    auto* background = new BackgroundColorView;
    background->setObjectName(QStringLiteral("DocumentWindowBackground"));
    background->setBackgroundColorThemeKey(QStringLiteral("ContentBackgroundColor"));
    auto* placeholder = new QLabel(background);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setObjectName(QStringLiteral("DocumentWindowContent"));
    placeholder->setForegroundRole(QPalette::PlaceholderText);
    placeholder->setFont(VLIFontRegistry::sharedFontRegistry()->noContentTitleFont());
    platform::NotificationCenter::defaultCenter().addObserver(placeholder, VLIFontRegistryConfigurationDidChangeNotification, nullptr,
                                                              [placeholder](const platform::Notification&) {
                                                                  placeholder->setFont(VLIFontRegistry::sharedFontRegistry()->noContentTitleFont());
                                                              });
    auto* layout = new QVBoxLayout(background);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(placeholder);
    // A document set before the load found no label to write to, so its name is filled in here.
    if (document())
        placeholder->setText(document()->displayName());
    window->setContentView(background);
    // showContent returns at once while content_ is null, so this has to come first.
    content_ = background;
    showContent();
    return window;
}

} // namespace velloc
