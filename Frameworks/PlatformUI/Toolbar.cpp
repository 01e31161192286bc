/*
 * Builds a toolbar from string identifiers, asking a delegate for the items, and keeps its items'
 * enabled state current. A triggered item sends its action through the application and then asks
 * its toolbar to validate; such requests are merged into one pass on a later turn of the event
 * loop. Items that do not fit are offered through a menu built on demand. The arrangement can be
 * written to a map and applied again, and a registry of live toolbars lets one call request
 * validation everywhere.
 */
#include "PlatformUI/Toolbar.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"

#include <QHBoxLayout>
#include <QSet>
#include <QTimer>
#include <QToolButton>

namespace platform {

namespace {

// Toolbars enter in their constructor and leave in their destructor, so the set holds no dangling
// pointers.
QSet<Toolbar*>& allToolbars()
{
    static QSet<Toolbar*> set;
    return set;
}

} // namespace

ToolbarItem::ToolbarItem(const QString& itemIdentifier, QObject* parent) : QWidgetAction(parent), identifier_(itemIdentifier)
{
    connect(this, &QAction::triggered, this, &ToolbarItem::send);
}

// Found through the widgets the action was added to. A subitem shown just by a group's button is
// associated with that button and not with a toolbar, so it gets null.
Toolbar* ToolbarItem::toolbar() const
{
    for (QObject* o : associatedObjects())
        if (auto* t = qobject_cast<Toolbar*>(o))
            return t;
    return nullptr;
}

void ToolbarItem::validate()
{
    // An item without an action, or with autovalidation off, keeps whatever enabled state it was
    // given.
    if (!autovalidates_ || action_.isEmpty())
        return;
    Application::shared()->updateToolbarItem(this);
}

// Makes a new item on each call with values copied at that moment; later changes to the toolbar
// item do not reach it.
MenuItem* ToolbarItem::menuFormRepresentation() const
{
    auto* item = new MenuItem(label());
    item->setIcon(image());
    item->setToolTip(toolTip());
    item->setEnabled(isEnabled());
    return item;
}

void ToolbarItem::send()
{
    if (action_.isEmpty())
        return;
    if (Toolbar* t = toolbar()) {
        // A delegate that refuses the selection stops just that: the action below is still sent.
        if (!t->delegate() || t->delegate()->toolbarShouldSelectItemWithIdentifier(t, identifier_))
            t->setSelectedItemIdentifier(identifier_);
    }
    Application::shared()->sendAction(action_, target(), this);
    // Looked up again because the action may have taken this item out of its toolbar.
    if (Toolbar* t = toolbar())
        t->setNeedsValidation();
}

ToolbarItemGroup::ToolbarItemGroup(const QString& itemIdentifier, QObject* parent) : ToolbarItem(itemIdentifier, parent) {}

void ToolbarItemGroup::setSubitems(const QList<ToolbarItem*>& items)
{
    subitems_ = items;
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (ToolbarItem* item : items) {
        item->setParent(this);
        auto* button = new QToolButton(box);
        // The button triggers the subitem itself, so a click runs that item's send(), not the
        // group's.
        button->setDefaultAction(item);
        button->setAutoRaise(!item->isBordered());
        row->addWidget(button);
    }
    setView(box);
}

// Toolbar::items() yields the group but not its subitems, so the group must pass validation on to
// them.
void ToolbarItemGroup::validate()
{
    for (ToolbarItem* item : subitems_)
        item->validate();
}

MenuItem* ToolbarItemGroup::menuFormRepresentation() const
{
    MenuItem* form = ToolbarItem::menuFormRepresentation();
    auto* submenu = new Menu(label());
    for (ToolbarItem* item : subitems_)
        submenu->addItemAllowingNil(item->menuFormRepresentation());
    form->setSubmenu(submenu);
    // Overrides the enabled state copied from the group so that the submenu can always be opened;
    // each entry inside keeps its own state.
    form->setEnabled(true);
    return form;
}

Toolbar::Toolbar(const QString& identifier, QWidget* parent) : QToolBar(parent), identifier_(identifier)
{
    setObjectName(identifier);
    setMovable(false);
    setFloatable(false);
    // Unlike NoContextMenu, this policy also keeps the request from passing to the parent widget.
    setContextMenuPolicy(Qt::PreventContextMenu);
    allToolbars().insert(this);
    // The overflow button opens a menu of the items that do not fit (their
    // menu forms) instead of unfolding the toolbar over the window.
    if (auto* extension = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        // Drops Qt's own reaction to the click; if no button of this name is found, the toolbar
        // keeps Qt's standard behaviour.
        disconnect(extension, &QAbstractButton::clicked, nullptr, nullptr);
        connect(extension, &QAbstractButton::clicked, this, [this, extension] {
            // The button is checkable, so the click's checked state is undone.
            extension->setChecked(false);
            Menu* menu = overflowMenu();
            menu->popup(extension->mapToGlobal(QPoint(0, extension->height())));
        });
    }
}

Toolbar::~Toolbar() { allToolbars().remove(this); }

void Toolbar::setDelegate(ToolbarDelegate* delegate)
{
    // Stored before the rebuild, so the new delegate supplies the items and is also told about the
    // removal of the old ones. A null delegate leaves the present items in place.
    delegate_ = delegate;
    if (delegate)
        setItemIdentifiers(delegate->toolbarDefaultItemIdentifiers(this));
}

// Plain actions are skipped, so indexes used by the insert and remove methods count toolbar items
// alone.
QList<ToolbarItem*> Toolbar::items() const
{
    QList<ToolbarItem*> result;
    for (QAction* a : actions())
        if (auto* item = qobject_cast<ToolbarItem*>(a))
            result.append(item);
    return result;
}

QStringList Toolbar::itemIdentifiers() const
{
    QStringList ids;
    for (ToolbarItem* item : items())
        ids.append(item->itemIdentifier());
    return ids;
}

ToolbarItem* Toolbar::itemWithIdentifier(const QString& identifier) const
{
    for (ToolbarItem* item : items())
        if (item->itemIdentifier() == identifier)
            return item;
    return nullptr;
}

bool Toolbar::insertItemWithItemIdentifier(const QString& identifier, int index)
{
    ToolbarItem* item = nullptr;
    // Spaces are made here without the delegate; any other identifier needs one, or the insertion
    // returns false.
    if (identifier == ToolbarSpaceItemIdentifier || identifier == ToolbarFlexibleSpaceItemIdentifier) {
        item = new ToolbarItem(identifier);
        auto* spacer = new QWidget;
        if (identifier == ToolbarFlexibleSpaceItemIdentifier)
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        else
            spacer->setFixedWidth(16);
        item->setView(spacer);
    } else if (delegate_) {
        item = delegate_->toolbarItemForItemIdentifier(this, identifier, true);
    }
    if (!item)
        return false;
    // The toolbar takes ownership, whoever made the item.
    item->setParent(this);
    if (delegate_)
        delegate_->toolbarWillAddItem(this, item);
    const QList<ToolbarItem*> current = items();
    // With three items, index 1 inserts before the second, while 3 or -1 gives null, which makes
    // insertAction() append.
    QAction* before = index >= 0 && index < current.size() ? current.at(index) : nullptr;
    insertAction(before, item);
    setNeedsValidation();
    return true;
}

void Toolbar::removeItemAtIndex(int index)
{
    const QList<ToolbarItem*> current = items();
    if (index < 0 || index >= current.size())
        return;
    ToolbarItem* item = current.at(index);
    removeAction(item);
    if (delegate_)
        delegate_->toolbarDidRemoveItem(this, item);
    // Deletion is deferred so that an item whose own action removes it directly still exists while
    // send() finishes.
    item->deleteLater();
}

void Toolbar::setItemIdentifiers(const QStringList& identifiers)
{
    // removeAction() takes effect at once even though deletion waits, so this loop ends.
    while (!items().isEmpty())
        removeItemAtIndex(0);
    // The size is read afresh each time, so an identifier that yields no item leaves no gap.
    for (const QString& identifier : identifiers)
        insertItemWithItemIdentifier(identifier, int(items().size()));
}

void Toolbar::setDisplayMode(ToolbarDisplayMode mode)
{
    displayMode_ = mode;
    switch (mode) {
    case ToolbarDisplayMode::IconOnly:
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case ToolbarDisplayMode::LabelOnly:
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        break;
    case ToolbarDisplayMode::Default:
    case ToolbarDisplayMode::IconAndLabel:
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        break;
    }
}

void Toolbar::setSizeMode(ToolbarSizeMode mode)
{
    // The delegate hears of the new mode while sizeMode_ still holds the old one.
    if (delegate_)
        delegate_->toolbarWillSetSizeMode(this, mode);
    sizeMode_ = mode;
    const int extent = mode == ToolbarSizeMode::Small ? 16 : 24;
    setIconSize(QSize(extent, extent));
}

void Toolbar::setSelectedItemIdentifier(const QString& identifier) { selectedItemIdentifier_ = identifier; }

QList<ToolbarItem*> Toolbar::overflowItems() const
{
    QList<ToolbarItem*> result;
    if (isHidden())
        return result;
    for (ToolbarItem* item : items()) {
        if (!item->isVisible() || item->itemIdentifier() == ToolbarSpaceItemIdentifier
            || item->itemIdentifier() == ToolbarFlexibleSpaceItemIdentifier)
            continue;
        // The layout hides the widgets of the items it has no room for.
        QWidget* widget = widgetForAction(item);
        // isHidden() reads the widget's own flag; testing for not visible would also count items
        // whose window is not shown.
        if (widget && widget->isHidden())
            result.append(item);
    }
    return result;
}

Menu* Toolbar::overflowMenu()
{
    // The previous menu is dropped when the next is requested, not on closing, because popup()
    // returns while the menu is still open.
    if (overflowMenu_)
        overflowMenu_->deleteLater();
    auto* menu = new Menu({}, this);
    for (ToolbarItem* item : overflowItems())
        menu->addItemAllowingNil(item->menuFormRepresentation());
    overflowMenu_ = menu;
    return menu;
}

QVariantMap Toolbar::configuration() const
{
    return {{QStringLiteral("itemIdentifiers"), itemIdentifiers()},
            {QStringLiteral("displayMode"), int(displayMode_)},
            {QStringLiteral("sizeMode"), int(sizeMode_)},
            {QStringLiteral("visible"), !isHidden()}};
}

void Toolbar::setConfiguration(const QVariantMap& configuration)
{
    if (configuration.contains(QStringLiteral("itemIdentifiers"))) {
        QStringList ids = configuration.value(QStringLiteral("itemIdentifiers")).toStringList();
        if (delegate_) {
            // Items that are no longer allowed drop out.
            const QStringList allowed = delegate_->toolbarAllowedItemIdentifiers(this);
            // Both space identifiers survive even if the delegate does not list them.
            ids.erase(std::remove_if(ids.begin(), ids.end(), [&](const QString& id) {
                return !allowed.contains(id) && id != ToolbarSpaceItemIdentifier && id != ToolbarFlexibleSpaceItemIdentifier;
            }), ids.end());
        }
        setItemIdentifiers(ids);
    }
    // A missing key falls back to the current mode, and a number outside the range, such as 7, is
    // ignored. The size mode below works the same way.
    const int display = configuration.value(QStringLiteral("displayMode"), int(displayMode_)).toInt();
    if (display >= 0 && display <= 3)
        setDisplayMode(ToolbarDisplayMode(display));
    const int size = configuration.value(QStringLiteral("sizeMode"), int(sizeMode_)).toInt();
    if (size >= 0 && size <= 2)
        setSizeMode(ToolbarSizeMode(size));
    if (configuration.contains(QStringLiteral("visible")))
        setVisible(configuration.value(QStringLiteral("visible")).toBool());
}

void Toolbar::validateVisibleItems()
{
    // Cleared before the items run, so a request made during validation queues another pass
    // instead of being lost.
    validationQueued_ = false;
    if (isHidden())
        return;
    for (ToolbarItem* item : items())
        item->validate();
}

void Toolbar::setNeedsValidation()
{
    if (validationQueued_)
        return;
    validationQueued_ = true;
    // However many requests arrive before the timer fires, one pass runs. Passing this as context
    // cancels it if the toolbar is destroyed first.
    QTimer::singleShot(0, this, &Toolbar::validateVisibleItems);
}

void Toolbar::setAllToolbarsNeedValidation()
{
    // This just queues passes and validates nothing yet, so the set does not change during the
    // loop.
    for (Toolbar* t : allToolbars())
        t->setNeedsValidation();
}

} // namespace platform
