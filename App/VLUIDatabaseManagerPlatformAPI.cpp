/*
 * Gives VLUIDatabaseManager three callbacks: the open default store, whether there is one, and the
 * document window controller behind a view. The first two share one helper, so they apply the same
 * conditions, and both look the document up afresh at every call.
 */
#include "App/VLUIDatabaseManagerPlatformAPI.h"

#include "App/Document.h"
#include "App/DocumentWindowController.h"
#include "PlatformUI/Window.h"
#include "VellocUI/VLUIDatabaseManager.h"

#include <QWidget>

namespace velloc {

namespace {
// A document being closed counts as having no store, as does a store that is not connected.
VLMXMLDataStore* connectedDefaultStore()
{
    Document* document = Document::defaultDocumentIfOpen();
    if (!document || document->isPreparingForClosing() || document->isClosed() || !document->dataStore())
        return nullptr;
    return document->dataStore()->isConnected() ? document->dataStore() : nullptr;
}
} // namespace

void installDatabaseManagerPlatformAPI()
{
    VLUIDatabaseManager::installPlatformAPI({
        [] { return connectedDefaultStore(); },
        [] { return connectedDefaultStore() != nullptr; },
        [](QObject* context) -> QObject* {
            // A context that is no widget gives null here, and each later step passes null on.
            auto* widget = qobject_cast<QWidget*>(context);
            platform::Window* window = widget ? platform::Window::windowForWidget(widget) : nullptr;
            auto* controller = window ? dynamic_cast<DocumentWindowController*>(window->delegate()) : nullptr;
            return controller;
        },
    });
}

} // namespace velloc
