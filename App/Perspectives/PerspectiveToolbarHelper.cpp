/*
 * Turns perspective identifiers into toolbar items and a click on such an item into a window
 * change. The toolbar identifier is all that links an item to its perspective: validation,
 * labelling and clicking each derive the perspective identifier from it and look the perspective
 * up afresh, so nothing here has to be told when one goes away. itemForIdentifier makes a bare
 * item, and finishSetupForToolbarItem then gives it its target, action, texts and image. A click
 * goes to the target shared by that identifier and on to openPerspectiveOfToolbarIdentifier, which
 * either switches a window or makes a new one.
 */
#include "App/Perspectives/PerspectiveToolbarHelper.h"

#include "App/Document.h"
#include "App/DocumentWindowController.h"
#include "App/Theme/VLIToolbarImages.h"
#include "App/Tr.h"
#include "App/VLIToolbarItem.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPerspectiveToolbar, "velloc.perspectives.toolbar")

namespace velloc {

namespace {

// The window whose perspectives a perspective item names: the front
// document window, else the default database's.
DocumentWindowController* perspectiveWindowController()
{
    if (DocumentWindowController* front = DocumentWindowController::frontWindowController())
        return front;
    return DocumentWindowController::frontWindowControllerForDefaultDocument();
}

bool perspectiveExists(const QString& perspectiveIdentifier)
{
    // Empty is what the conversion from a foreign toolbar identifier yields, so callers can pass
    // its result straight in.
    if (perspectiveIdentifier.isEmpty())
        return false;
    // Built-in perspectives count as existing even with no window open; others need a window whose
    // database can be asked.
    if (VLMBuiltinPerspective::isBuiltInPerspectiveIdentifier(perspectiveIdentifier))
        return true;
    DocumentWindowController* controller = perspectiveWindowController();
    return controller && controller->hasPerspectiveWithIdentifier(perspectiveIdentifier);
}

QString perspectiveName(const QString& perspectiveIdentifier)
{
    // The window's own name wins; the built-in title is used when there is no window or it gives
    // an empty name.
    if (DocumentWindowController* controller = perspectiveWindowController())
        if (QString name = controller->perspectiveNameForIdentifier(perspectiveIdentifier); !name.isEmpty())
            return name;
    return VLMBuiltinPerspective::tabTitleForBuiltinIdentifier(perspectiveIdentifier);
}

bool alwaysOpensInNewWindow(const QString& perspectiveIdentifier, DocumentWindowController* controller)
{
    // A missing controller, wrapper or perspective reads as false, which leads to a switch in
    // place.
    if (!controller)
        return false;
    VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(controller->editingContext());
    VLMPerspectiveProtocol* perspective = wrapper ? wrapper->perspectiveForKey(perspectiveIdentifier) : nullptr;
    return perspective && perspective->alwaysOpenInNewWindow();
}

// The target of a perspective item: one per toolbar identifier, for the
// process (items come and go with toolbars; their target stays).
class PerspectiveToolbarHelperAction : public platform::Responder {
public:
    static PerspectiveToolbarHelperAction* helperActionWithToolbarIdentifier(const QString& toolbarIdentifier)
    {
        // Never destroyed: the targets outlive every toolbar, and the
        // responders' own registries may be gone at exit.
        static auto* actions = new QHash<QString, PerspectiveToolbarHelperAction*>;
        // A reference into the hash: a new identifier inserts a null entry, which the assignment
        // below fills in place. Nothing may be added to the hash between the two, since growth
        // could move the entry.
        PerspectiveToolbarHelperAction*& action = (*actions)[toolbarIdentifier];
        if (!action)
            action = new PerspectiveToolbarHelperAction(toolbarIdentifier);
        return action;
    }

    bool validateToolbarItem(platform::ToolbarItem*) override
    {
        return perspectiveExists(PerspectiveToolbarHelper::perspectiveIdentifierForPerspectiveToolbarIdentifier(toolbarIdentifier_));
    }
    QString responderName() const override { return QStringLiteral("PerspectiveToolbarHelperAction"); }

private:
    explicit PerspectiveToolbarHelperAction(QString toolbarIdentifier) : toolbarIdentifier_(std::move(toolbarIdentifier))
    {
        // The handler may capture a bare `this` because these objects are never deleted. The Alt
        // key is read when the action runs, as the action itself brings only its sender.
        addActionHandler(QStringLiteral("openPerspective:"), [this](QObject*) {
            const bool alternate = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
            PerspectiveToolbarHelper::openPerspectiveOfToolbarIdentifier(toolbarIdentifier_, alternate);
        });
    }

    QString toolbarIdentifier_;
};

} // namespace

QString PerspectiveToolbarHelper::toolbarIdentifierForPerspectiveIdentifier(const QString& perspectiveIdentifier)
{
    return perspectiveIdentifier + PerspectiveToolbarItemIdentifierSuffix;
}

QString PerspectiveToolbarHelper::perspectiveIdentifierForPerspectiveToolbarIdentifier(const QString& toolbarIdentifier)
{
    // chopped() cuts by length without looking at the text, so the suffix has to be confirmed
    // first. The suffix has 20 characters: "Inbox.PerspectiveTemplate" has 25 and leaves "Inbox".
    if (!isPerspectiveToolbarIdentifier(toolbarIdentifier))
        return {};
    return toolbarIdentifier.chopped(PerspectiveToolbarItemIdentifierSuffix.size());
}

bool PerspectiveToolbarHelper::isPerspectiveToolbarIdentifier(const QString& identifier)
{
    // Strictly longer, so the bare suffix, which would name an empty perspective, is refused.
    return identifier.size() > PerspectiveToolbarItemIdentifierSuffix.size() && identifier.endsWith(PerspectiveToolbarItemIdentifierSuffix);
}

QStringList PerspectiveToolbarHelper::allowedItemIdentifiers() const
{
    // Built-in perspectives come first, then those of the default database that are not listed
    // yet. Without a window for that database the built-in ones are the whole list.
    QStringList perspectives = VLMPerspectivesController::builtInPerspectiveIdentifiers();
    if (DocumentWindowController* controller = DocumentWindowController::frontWindowControllerForDefaultDocument())
        for (const QString& identifier : controller->availablePerspectiveIdentifiers())
            if (!perspectives.contains(identifier))
                perspectives.append(identifier);
    QStringList identifiers;
    for (const QString& identifier : perspectives)
        identifiers.append(toolbarIdentifierForPerspectiveIdentifier(identifier));
    return identifiers;
}

platform::ToolbarItem* PerspectiveToolbarHelper::itemForIdentifier(const QString& identifier, bool)
{
    if (!perspectiveExists(perspectiveIdentifierForPerspectiveToolbarIdentifier(identifier)))
        return nullptr;
    return new VLIToolbarItem(identifier);
}

void PerspectiveToolbarHelper::finishSetupForToolbarItem(platform::ToolbarItem* item, platform::Toolbar*, bool)
{
    const QString perspectiveIdentifier = perspectiveIdentifierForPerspectiveToolbarIdentifier(item->itemIdentifier());
    const QString name = perspectiveName(perspectiveIdentifier);
    // Keyed by the full item identifier, so the same item in two toolbars shares one target.
    item->setTarget(PerspectiveToolbarHelperAction::helperActionWithToolbarIdentifier(item->itemIdentifier()));
    item->setAction(QStringLiteral("openPerspective:"));
    item->setLabel(name);
    item->setPaletteLabel(name);
    item->setImage(VLIToolbarImage(QStringLiteral("velloc-perspective")));
    item->setToolTip(Tr::tr("Switch to the %1 perspective").arg(name));
}

bool PerspectiveToolbarHelper::openPerspectiveOfToolbarIdentifier(const QString& toolbarIdentifier, bool alternate)
{
    const QString perspectiveIdentifier = perspectiveIdentifierForPerspectiveToolbarIdentifier(toolbarIdentifier);
    if (!perspectiveExists(perspectiveIdentifier)) {
        qCWarning(lcPerspectiveToolbar, "Unable to find perspective with identifier %s", qPrintable(toolbarIdentifier));
        platform::Application::beep();
        return false;
    }
    DocumentWindowController* front = DocumentWindowController::frontWindowController();
    // The inequality works as an exclusive or: a perspective that always opens in a new window
    // (true) with the alternate flag (true) gives false, a switch in place, while an ordinary one
    // (false) with the flag gives true, a new window.
    const bool newWindow = alwaysOpensInNewWindow(perspectiveIdentifier, front ? front : perspectiveWindowController()) != alternate;
    if (!newWindow) {
        // The result says that the perspective was found, not that a window changed: with no
        // window to switch, or a refused switch, it is still true and no navigation step is
        // recorded.
        DocumentWindowController* controller = front ? front : DocumentWindowController::frontWindowControllerForDefaultDocument();
        // A switch from the toolbar is a step Back can return from.
        if (controller && controller->switchToPerspectiveWithIdentifier(perspectiveIdentifier, false))
            controller->recordNavigation();
        return true;
    }
    // A new window of the default database, showing the perspective.
    Document* document = Document::defaultDocumentIfOpen();
    if (!document)
        return true;
    auto* controller = new DocumentWindowController;
    document->addWindowController(controller);
    // The switch comes after the controller has joined the document and before the window is
    // shown, so the window appears with the perspective already in place.
    controller->switchToPerspectiveWithIdentifier(perspectiveIdentifier, true);
    controller->showWindow(nullptr);
    controller->window()->makeKeyAndOrderFront();
    return true;
}

} // namespace velloc
