#include "App/DocumentWindow/DocumentWindowController.h"

#include "PlatformUI/Document.h"
#include "PlatformUI/Window.h"

#include <QLabel>

namespace velloc {

DocumentWindowController::DocumentWindowController(QObject* parent)
    : WindowController(nullptr, parent)
{
}

DocumentWindowController::~DocumentWindowController() = default;

void DocumentWindowController::setDocument(platform::Document* document)
{
    WindowController::setDocument(document);
    synchronizeWindowTitleWithDocumentName();
    if (isWindowLoaded() && document)
        if (auto* label = qobject_cast<QLabel*>(window()->contentView()))
            label->setText(document->displayName());
}

void DocumentWindowController::showWindow(QObject* sender)
{
    WindowController::showWindow(sender);
    hasShownWindow_ = true;
}

void DocumentWindowController::endEditing()
{
    if (isWindowLoaded())
        window()->makeFirstResponder(static_cast<platform::Responder*>(window()));
}

platform::Window* DocumentWindowController::makeWindow()
{
    auto* window = new platform::Window;
    window->resize(960, 640);
    auto* placeholder = new QLabel;
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setObjectName(QStringLiteral("DocumentWindowContent"));
    if (document())
        placeholder->setText(document()->displayName());
    window->setContentView(placeholder);
    return window;
}

} // namespace velloc
