// The document window's toolbar: the configuration's names, the items that
// need code, the sync button's state and the share menu.

#include "App/DocumentWindowController.h"

#include "App/Document.h"
#include "App/Extensions/VLISearchField.h"
#include "App/Perspectives/PerspectiveToolbarHelper.h"
#include "App/Sync/SyncManager.h"
#include "App/Sync/SyncToolbarItemButton.h"
#include "App/Theme/VLIToolbarImages.h"
#include "App/Tr.h"
#include "App/VLIToolbar.h"
#include "App/VLIToolbarItem.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Window.h"

#include <QApplication>
#include <QStyle>
#include <QToolButton>

namespace velloc {

namespace {

// The texts of the toolbar configuration (Resources/toolbars/Document.json),
// for the catalogue; they are translated where the configuration is read.
[[maybe_unused]] const char* const documentToolbarTexts[] = {
    QT_TRANSLATE_NOOP("Toolbar", "Sync"),
    QT_TRANSLATE_NOOP("Toolbar", "Synchronize this database with the sync server"),
    QT_TRANSLATE_NOOP("Toolbar", "Back/Forward"),
    QT_TRANSLATE_NOOP("Toolbar", "Go back or forward to the places you were before"),
    QT_TRANSLATE_NOOP("Toolbar", "Back"),
    QT_TRANSLATE_NOOP("Toolbar", "Go back"),
    QT_TRANSLATE_NOOP("Toolbar", "Forward"),
    QT_TRANSLATE_NOOP("Toolbar", "Go forward"),
    QT_TRANSLATE_NOOP("Toolbar", "Search"),
    QT_TRANSLATE_NOOP("Toolbar", "Search the actions and projects of this window"),
    QT_TRANSLATE_NOOP("Toolbar", "Share"),
    QT_TRANSLATE_NOOP("Toolbar", "Copy the selected items as a link or as TaskPaper text"),
    QT_TRANSLATE_NOOP("Toolbar", "Flag"),
    QT_TRANSLATE_NOOP("Toolbar", "Flag or unflag the selected actions"),
    QT_TRANSLATE_NOOP("Toolbar", "View"),
    QT_TRANSLATE_NOOP("Toolbar", "View Options"),
    QT_TRANSLATE_NOOP("Toolbar", "Show the view options of this perspective"),
    QT_TRANSLATE_NOOP("Toolbar", "Quick Open"),
    QT_TRANSLATE_NOOP("Toolbar", "Go to a project, folder, tag or perspective by its name"),
    QT_TRANSLATE_NOOP("Toolbar", "Quick Entry"),
    QT_TRANSLATE_NOOP("Toolbar", "Add new actions in the Quick Entry panel"),
    QT_TRANSLATE_NOOP("Toolbar", "Inspect"),
    QT_TRANSLATE_NOOP("Toolbar", "Inspector"),
    QT_TRANSLATE_NOOP("Toolbar", "Show or hide the inspector"),
    QT_TRANSLATE_NOOP("Toolbar", "Focus"),
    QT_TRANSLATE_NOOP("Toolbar", "Hide all but the selected projects"),
};

// Turns the configured toolbar items into the application's own and adds the views, actions and
// state that need code. toolbarItemForItemIdentifier sends each identifier to one builder: the
// sync button, the back and forward group, the perspective helper, or makeAdjustedToolbarItem for
// the rest. The builders exchange configured items through adopt, which deletes the configured
// one. The sync methods look the button up in the toolbar at each call instead of keeping a
// pointer, so rebuilding the button leaves nothing stale.
const QString SyncAction = QStringLiteral("syncAfterPresentingPreviousSyncError:");
// Serves both as the share item's action and as the key of the handler added in
// makeAdjustedToolbarItem, so both places must use the same text.
const QString ShowShareMenuAction = QStringLiteral("showShareMenu:");
const QString CopyNodesAsLinkAction = QStringLiteral("copyNodesAsLink:");
const QString CopyNodesAsTaskPaperAction = QStringLiteral("copyNodesAsTaskPaper:");

// The image the configuration names for an item, the theme's or our drawing.
QIcon configuredImage(const QString& identifier)
{
    // Looks up items, then the identifier, then image. A missing key at any level gives an empty
    // map or string, so an unknown identifier ends as an empty image name and not as an error.
    const QVariantMap items = TAToolbarWindowController::toolbarConfiguration(DocumentWindowController::documentToolbarConfigurationName())
                                  .value(QStringLiteral("items"))
                                  .toMap();
    return VLIToolbarImage(items.value(identifier).toMap().value(QStringLiteral("image")).toString());
}

// A configured item as one of ours (the configuration's item is dropped).
VLIToolbarItem* adopt(platform::ToolbarItem* configured, VLIToolbarItem* item)
{
    // The attributes are copied while the configured item is still alive. The image is set after
    // them, so the one looked up by identifier is the one that stays.
    item->takeAttributesFromItem(configured);
    item->setImage(configuredImage(item->itemIdentifier()));
    // Callers must not touch their configured pointer after adopt returns; what they still need
    // from it has to be read before the call.
    delete configured;
    return item;
}

PerspectiveToolbarHelper* perspectiveToolbarHelper()
{
    // Registered once, when the first document window asks (the registry
    // keeps it for the process and offers its items for customising).
    static PerspectiveToolbarHelper* helper = [] {
        auto* h = new PerspectiveToolbarHelper;
        TAToolbarWindowController::registerToolbarHelper(h);
        return h;
    }();
    return helper;
}

// Makes a new menu at each call. It serves shareMenu, which keeps one for the window, and the
// share item's menu form, which takes this function as its factory.
platform::Menu* makeShareMenu()
{
    // On this desktop sharing is copying: a link to the items, or their text.
    auto* menu = new platform::Menu(Tr::tr("Share"));
    menu->addItem(Tr::tr("Copy as Link"), CopyNodesAsLinkAction);
    menu->addItem(Tr::tr("Copy as TaskPaper"), CopyNodesAsTaskPaperAction);
    return menu;
}

} // namespace

platform::ToolbarDisplayMode DocumentWindowController::defaultToolbarDisplayMode() const
{
    // Called for its side effect: the helper is registered here even if no toolbar item has been
    // asked for yet.
    perspectiveToolbarHelper();
    return VLIToolbar::desktopDisplayMode();
}

platform::Toolbar* DocumentWindowController::makeToolbar() const { return new VLIToolbar(toolbarIdentifier()); }

// Only the default document can be synchronized from the toolbar. No document, or one of another
// class, disables the button. The sync button calls this through its enabled condition.
bool DocumentWindowController::syncToolbarButtonEnabled() const
{
    auto* document = dynamic_cast<Document*>(const_cast<DocumentWindowController*>(this)->document());
    return document && document->isDefaultDocument();
}

// Makes the sync button ask its enabled condition again. A toolbar without that button is no
// special case: the lookup gives null, the cast passes it on and nothing happens.
void DocumentWindowController::toolbarDocumentDidChange()
{
    if (platform::Toolbar* t = toolbar())
        if (auto* sync = qobject_cast<SyncToolbarItemButton*>(t->itemWithIdentifier(SynchronizeWithServerToolbarItemIdentifier)))
            sync->updateEnabledState();
}

// Reaches only a button that is already in the toolbar. One made while a sync is running is
// started by makeSyncToolbarItem.
void DocumentWindowController::synchronizerStarted()
{
    if (platform::Toolbar* t = toolbar())
        if (auto* sync = qobject_cast<SyncToolbarItemButton*>(t->itemWithIdentifier(SynchronizeWithServerToolbarItemIdentifier)))
            sync->syncingStarted();
}

void DocumentWindowController::synchronizerTerminated()
{
    if (platform::Toolbar* t = toolbar())
        if (auto* sync = qobject_cast<SyncToolbarItemButton*>(t->itemWithIdentifier(SynchronizeWithServerToolbarItemIdentifier)))
            sync->syncingStopped();
}

// Set only when the search item is built for insertion into the toolbar, so the field made for the
// customising palette is not returned here.
VLISearchField* DocumentWindowController::toolbarSearchField() const { return qobject_cast<VLISearchField*>(toolbarSearchField_.data()); }

platform::Menu* DocumentWindowController::shareMenu()
{
    if (!shareMenu_) {
        shareMenu_ = makeShareMenu();
        // The menu is made without a parent, so its end is tied to this controller's. It is built
        // on first use and reused after that.
        connect(this, &QObject::destroyed, shareMenu_.data(), &QObject::deleteLater);
    }
    return shareMenu_;
}

// Accepts a widget, a toolbar item or anything else as sender. Each step looks for an anchor only
// if the one before found none, so a null sender ends at the toolbar's share item.
void DocumentWindowController::showShareMenu(QObject* sender)
{
    // Under the button that asked, else under the toolbar's share item.
    QWidget* anchor = qobject_cast<QWidget*>(sender);
    if (!anchor)
        if (auto* item = qobject_cast<VLIToolbarItem*>(sender))
            anchor = item->view() ? item->view() : item->button();
    if (!anchor)
        if (platform::Toolbar* t = toolbar())
            if (auto* item = qobject_cast<VLIToolbarItem*>(t->itemWithIdentifier(ShareToolbarItemIdentifier)))
                anchor = item->view();
    platform::Menu* menu = shareMenu();
    // The menu opens at the anchor's lower left corner: for a button 32 high whose top left is at
    // (100, 50) on the screen, that is (100, 82). A hidden anchor has no useful place, so the
    // middle of the window serves instead.
    if (anchor && anchor->isVisible())
        menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
    else if (isWindowLoaded())
        menu->popup(window()->mapToGlobal(window()->rect().center()));
}

platform::ToolbarItem* DocumentWindowController::toolbarItemForItemIdentifier(platform::Toolbar* toolbar, const QString& identifier,
                                                                              bool willBeInserted)
{
    // Fetched before the identifier is examined, so the helper is registered whichever item is
    // asked for first.
    PerspectiveToolbarHelper* helper = perspectiveToolbarHelper();
    if (identifier == SynchronizeWithServerToolbarItemIdentifier)
        return makeSyncToolbarItem(identifier);
    if (identifier == ForwardAndBackToolbarItemIdentifier)
        return makeForwardAndBackToolbarItem(identifier);
    if (PerspectiveToolbarHelper::isPerspectiveToolbarIdentifier(identifier)) {
        // The helper's items are named by a suffix, which the registry's
        // prefix lookup does not see.
        platform::ToolbarItem* item = helper->itemForIdentifier(identifier, willBeInserted);
        // The setup runs only on an item the helper really made. A null is returned as it is.
        if (item)
            helper->finishSetupForToolbarItem(item, toolbar, willBeInserted);
        return item;
    }
    return makeAdjustedToolbarItem(toolbar, identifier, willBeInserted);
}

platform::ToolbarItem* DocumentWindowController::makeSyncToolbarItem(const QString& identifier)
{
    platform::ToolbarItem* configured = configuredItem(identifier);
    if (!configured)
        return nullptr;
    auto* sync = new SyncToolbarItemButton(identifier);
    adopt(configured, sync);
    // Has to follow adopt, which sets the image that is remembered here for the idle state.
    sync->setIdleImage(sync->image());
    sync->setAction(SyncAction);
    sync->setTarget(nullptr);
    sync->setBordered(true);
    // The button may ask this after the controller is gone. The QPointer is null by then, and the
    // answer is disabled.
    sync->setEnabledCondition([self = QPointer<DocumentWindowController>(this)] { return self && self->syncToolbarButtonEnabled(); });
    // A button made during a sync has missed synchronizerStarted. That happens when
    // toolbarWillSetSizeMode rebuilds it, so the running state is set here.
    if (auto* document = dynamic_cast<Document*>(this->document()))
        if (SyncManager* manager = document->syncManager(); manager && manager->isSyncingNow())
            sync->syncingStarted();
    return sync;
}

// Joins two configured items into one group, back first and then forward. It needs all three
// configurations, and gives no item if one is missing.
platform::ToolbarItem* DocumentWindowController::makeForwardAndBackToolbarItem(const QString& identifier)
{
    platform::ToolbarItem* configured = configuredItem(identifier);
    platform::ToolbarItem* back = configuredItem(GoBackToolbarItemIdentifier);
    platform::ToolbarItem* forward = configuredItem(GoForwardToolbarItemIdentifier);
    // Some of the three may exist even though another is missing. Deleting a null pointer does
    // nothing in C++, so all are released without testing each.
    if (!configured || !back || !forward) {
        delete configured;
        delete back;
        delete forward;
        return nullptr;
    }
    QList<platform::ToolbarItem*> subitems;
    for (platform::ToolbarItem* part : {back, forward}) {
        // The identifier is read for the new item before adopt runs and deletes part.
        auto* item = adopt(part, new VLIToolbarItem(part->itemIdentifier()));
        item->setBordered(true);
        subitems.append(item);
    }
    auto* group = new platform::ToolbarItemGroup(identifier);
    // The group is not a VLIToolbarItem and cannot go through adopt, so its texts are copied here,
    // before the configured item is deleted.
    group->setLabel(configured->label());
    group->setPaletteLabel(configured->paletteLabel());
    group->setToolTip(configured->toolTip());
    delete configured;
    group->setSubitems(subitems);
    return group;
}

platform::ToolbarItem* DocumentWindowController::makeAdjustedToolbarItem(platform::Toolbar* toolbar, const QString& identifier,
                                                                         bool willBeInserted)
{
    // The base class is named explicitly. An unqualified call would come back through this class's
    // toolbarItemForItemIdentifier, which leads here again without end.
    platform::ToolbarItem* configured = DocumentWindowControllerBase::toolbarItemForItemIdentifier(toolbar, identifier, willBeInserted);
    if (!configured)
        return nullptr;
    // An item that already has our class is used as it is; another kind is exchanged by adopt,
    // after which only item may be used.
    VLIToolbarItem* item = qobject_cast<VLIToolbarItem*>(configured);
    if (!item)
        item = adopt(configured, new VLIToolbarItem(identifier));

    if (identifier == SearchFieldToolbarItemIdentifier) {
        // The window's own field goes into its toolbar; the palette gets one of its own.
        auto* field = new VLISearchField;
        // The palette's field is 2 pixels higher than the window's. With a maximum of 240 by 24,
        // the palette gets 240 by 26, and both may shrink to a width of 120.
        QSize size = VLISearchField::maximumFieldSize();
        if (!willBeInserted)
            size.setHeight(size.height() + 2);
        field->setMaximumSize(size);
        field->setMinimumWidth(size.width() / 2);
        field->setToolTip(item->toolTip());
        item->setView(field);
        if (willBeInserted)
            toolbarSearchField_ = field;
    } else if (identifier == ShareToolbarItemIdentifier) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("ShareButton"));
        // The side is 24 only when the toolbar is changing to the small size and the item is meant
        // for it. The palette's button is 32 in either case.
        const int side = toolbarChangingToSmallSize_ && willBeInserted ? 24 : 32;
        button->setMinimumSize(side, side);
        button->setIcon(item->image());
        button->setText(item->label());
        button->setToolTip(item->toolTip());
        button->setAccessibleName(item->label());
        button->setAutoRaise(true);
        // A button set as an item's view does not follow the toolbar by itself. It takes the
        // present style and icon size here, and the connections below bring later changes.
        if (toolbar) {
            button->setToolButtonStyle(toolbar->toolButtonStyle());
            button->setIconSize(toolbar->iconSize());
            connect(toolbar, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
            connect(toolbar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
        }
        // The menu opens as the button goes down, as a menu button's does.
        connect(button, &QAbstractButton::pressed, item, [item] { item->trigger(); });
        item->setView(button);
        item->setTarget(this);
        item->setAction(ShowShareMenuAction);
        item->setMenuFormSubmenuFactory(&makeShareMenu);
        // The sender is passed on so that showShareMenu can open the menu under whatever asked for
        // it.
        addActionHandler(ShowShareMenuAction, [this](QObject* sender) { showShareMenu(sender); });
    } else if (identifier == FlagTasksToolbarItemIdentifier) {
        // Replaces the configured image that adopt may have set, so it has to come after the
        // exchange.
        item->setImage(VLIFlagToolbarImage());
    }
    return item;
}

// Has an item made anew by taking it out and inserting its identifier at the same place. An
// identifier that is not in the toolbar is left out, so a rebuild does not add items the user has
// removed.
void DocumentWindowController::rebuildToolbarItem(platform::Toolbar* toolbar, const QString& identifier)
{
    const int index = int(toolbar->itemIdentifiers().indexOf(identifier));
    if (index < 0)
        return;
    toolbar->removeItemAtIndex(index);
    // The index still fits after the removal: with Back, Sync, Search, taking out Sync at 1 leaves
    // Search there, and inserting at 1 restores the order.
    toolbar->insertItemWithItemIdentifier(identifier, index);
}

void DocumentWindowController::toolbarWillSetSizeMode(platform::Toolbar* toolbar, platform::ToolbarSizeMode mode)
{
    // Set before the rebuilds, because the builders read it while making an item, and cleared
    // afterwards so that items made later get the ordinary size.
    toolbarChangingToSmallSize_ = mode == platform::ToolbarSizeMode::Small;
    rebuildToolbarItem(toolbar, SynchronizeWithServerToolbarItemIdentifier);
    rebuildToolbarItem(toolbar, ViewOptionsToolbarItemIdentifier);
    toolbarChangingToSmallSize_ = false;
}

} // namespace velloc
