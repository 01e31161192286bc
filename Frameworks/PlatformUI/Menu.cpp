/*
 * Implements menus whose items send named actions and are validated just before they show. An item
 * rebuilds its QAction text when its title, key equivalent or mask changes, and once chosen hands
 * its action to Application::sendAction. A menu stores no list of its own: items() filters QMenu's
 * actions, and lookups and indexes work on that result. Opening runs the delegate, then
 * validation, then the tidying of separators. Key equivalents take another path:
 * performKeyEquivalent searches the items and submenus, validates the match and sends its action
 * itself.
 */
#include "PlatformUI/Menu.h"

#include "PlatformUI/Application.h"

#include <QActionEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace platform {

namespace {

// The dash QMenu cannot draw for a mixed state.
QIcon mixedStateIcon()
{
    // Made on the first call, not at program start, because a QPixmap needs the application object
    // to exist.
    static QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(4, 8, 12, 8);
        return QIcon(pixmap);
    }();
    return icon;
}

} // namespace

MenuItem::MenuItem(const QString& title, const QString& action, const QString& keyEquivalent, QObject* parent)
    : QAction(parent), title_(title), action_(action), keyEquivalent_(keyEquivalent)
{
    updateText();
    connect(this, &QAction::triggered, this, &MenuItem::send);
}

// The QPointer is null if the submenu was already destroyed elsewhere, and deleting null does
// nothing.
MenuItem::~MenuItem() { delete submenu_.data(); }

MenuItem* MenuItem::separatorItem()
{
    auto* item = new MenuItem;
    item->setSeparator(true);
    return item;
}

void MenuItem::setTitle(const QString& title)
{
    title_ = title;
    // With mnemonic U at 0, the title "Can't Undo" has C there, so the search moves the mark to 6.
    // The letter is kept even when the search gives -1, so a later title can show it again.
    if (!mnemonic_.isNull()
        && (mnemonicIndex_ < 0 || mnemonicIndex_ >= title_.size()
            || title_.at(mnemonicIndex_).toCaseFolded() != mnemonic_.toCaseFolded()))
        mnemonicIndex_ = int(title_.indexOf(mnemonic_, 0, Qt::CaseInsensitive));
    updateText();
}

void MenuItem::setTitleWithMnemonic(const QString& markedTitle)
{
    QString plain;
    mnemonic_ = QChar();
    mnemonicIndex_ = -1;
    for (qsizetype i = 0; i < markedTitle.size(); ++i) {
        const QChar c = markedTitle.at(i);
        // "Select &All" gives the title "Select All" with index 7, the length of the plain text so
        // far. Only the first mark counts; an "&" at the very end has nothing to mark and stays in
        // the title.
        if (c == QLatin1Char('&') && i + 1 < markedTitle.size()) {
            const QChar marked = markedTitle.at(++i);
            if (marked != QLatin1Char('&') && !marked.isSpace() && mnemonic_.isNull()) {
                mnemonic_ = marked;
                mnemonicIndex_ = int(plain.size());
            }
            plain += marked;
            continue;
        }
        plain += c;
    }
    title_ = plain;
    updateText();
}

void MenuItem::setKeyEquivalent(const QString& keyEquivalent)
{
    keyEquivalent_ = keyEquivalent;
    updateText();
}

void MenuItem::setKeyEquivalentModifierMask(unsigned mask)
{
    keyEquivalentModifierMask_ = mask;
    updateText();
}

bool MenuItem::matchesKeyEquivalent(const Event& event) const
{
    const KeyEquivalent mine = KeyEquivalent::fromItem(keyEquivalent_, keyEquivalentModifierMask_);
    // Without the isEmpty test, an item with no key equivalent could compare equal to an event
    // that yields none.
    return !mine.isEmpty() && mine == KeyEquivalent::fromEvent(event);
}

void MenuItem::setState(ControlState state)
{
    state_ = state;
    // QAction knows only checked and unchecked, so the mixed state is shown by the dash icon on an
    // uncheckable item. Any other state clears the icon.
    setCheckable(state != ControlState::Mixed);
    setChecked(state == ControlState::On);
    setIcon(state == ControlState::Mixed ? mixedStateIcon() : QIcon());
    // A plain item shows no check box until it is given a state.
    if (state == ControlState::Off && !isCheckable())
        setCheckable(false);
}

void MenuItem::setSubmenu(Menu* submenu)
{
    // Setting the same submenu again must stop here, or the delete below would destroy the menu
    // being set.
    if (submenu_ == submenu)
        return;
    delete submenu_.data();
    submenu_ = submenu;
    if (submenu)
        submenu->superitem_ = this;
    // Only an untitled submenu takes the item's title, and it does not follow later changes of
    // that title.
    if (submenu && submenu->title().isEmpty())
        submenu->setTitle(title_);
    setMenu(submenu);
}

Menu* MenuItem::parentMenu() const
{
    // An action can be associated with other widgets too, so the first one that is a Menu is
    // taken.
    for (QObject* o : associatedObjects())
        if (auto* menu = qobject_cast<Menu*>(o))
            return menu;
    return nullptr;
}

void MenuItem::updateText()
{
    // Qt reads "&" as the mnemonic's mark: the title's own ampersands are doubled.
    QString text;
    // "Select All" with index 7 becomes "Select &All"; "R&D" without a mnemonic becomes "R&&D". An
    // index of -1 matches no position, so no mark is written.
    for (qsizetype i = 0; i < title_.size(); ++i) {
        if (i == mnemonicIndex_)
            text += QLatin1Char('&');
        text += title_.at(i);
        if (title_.at(i) == QLatin1Char('&'))
            text += QLatin1Char('&');
    }
    const QString shortcut = KeyEquivalent::fromItem(keyEquivalent_, keyEquivalentModifierMask_).displayText();
    if (!shortcut.isEmpty())
        text += QLatin1Char('\t') + shortcut;
    setText(text);
}

void MenuItem::send()
{
    // An item with a submenu only opens it, even if it has an action name.
    if (isSeparator() || submenu_ || action_.isEmpty())
        return;
    // QAction toggles checkable items itself; the state is the validator's.
    if (isCheckable())
        setChecked(state_ == ControlState::On);
    Application::shared()->sendAction(action_, target(), this);
}

Menu::Menu(const QString& title, QWidget* parent) : QMenu(title, parent)
{
    connect(this, &QMenu::aboutToShow, this, &Menu::willShow);
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (delegate_)
            delegate_->menuDidClose(this);
    });
}

Menu::~Menu()
{
    // Deleting the items takes them out of the menu, which would emit itemsChanged from a menu
    // being destroyed.
    blockSignals(true);
    // Items are children; delete them while this is still a Menu.
    const QList<MenuItem*> all = items();
    for (MenuItem* item : all)
        if (item->parent() == this)
            delete item;
}

QList<MenuItem*> Menu::items() const
{
    // Plain QActions are left out, while hidden items and separators count. The list is a fresh
    // one, so callers can remove items while they loop over it.
    QList<MenuItem*> result;
    for (QAction* a : actions())
        if (auto* item = qobject_cast<MenuItem*>(a))
            result.append(item);
    return result;
}

MenuItem* Menu::itemAtIndex(int index) const
{
    const QList<MenuItem*> all = items();
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

int Menu::indexOfItem(const MenuItem* item) const { return int(items().indexOf(const_cast<MenuItem*>(item))); }

int Menu::indexOfItemWithAction(const QString& action) const
{
    const QList<MenuItem*> all = items();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i)->action() == action)
            return i;
    return -1;
}

int Menu::indexOfItemWithTag(int tag) const
{
    // Tags start at 0, so a search for 0 finds the first untagged item, which may be a separator.
    const QList<MenuItem*> all = items();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i)->tag() == tag)
            return i;
    return -1;
}

MenuItem* Menu::itemWithTag(int tag) const { return itemAtIndex(indexOfItemWithTag(tag)); }

MenuItem* Menu::itemWithTitle(const QString& title) const
{
    for (MenuItem* item : items())
        if (item->title() == title)
            return item;
    return nullptr;
}

MenuItem* Menu::itemWithAction(const QString& action) const { return itemAtIndex(indexOfItemWithAction(action)); }

MenuItem* Menu::findItemWithAction(const QString& action) const
{
    // Depth first: an item's submenu is searched before the next item. Separators have an empty
    // action, so a search for an empty name must pass over them.
    for (MenuItem* item : items()) {
        if (item->action() == action && !item->isSeparator())
            return item;
        if (item->submenu())
            if (MenuItem* found = item->submenu()->findItemWithAction(action))
                return found;
    }
    return nullptr;
}

MenuItem* Menu::addItem(MenuItem* item) { return insertItem(item, numberOfItems()); }

MenuItem* Menu::addItem(const QString& title, const QString& action, const QString& keyEquivalent)
{
    return addItem(new MenuItem(title, action, keyEquivalent));
}

void Menu::addItemAllowingNil(MenuItem* item)
{
    if (item)
        addItem(item);
}

MenuItem* Menu::insertItem(MenuItem* item, int index)
{
    if (!item)
        return nullptr;
    // Taken out before the index is read, so the index counts the remaining items: moving A of A,
    // B, C to 2 leaves B, C and gives B, C, A. An index out of range, negative included, appends.
    if (Menu* old = item->parentMenu())
        old->removeAction(item);
    const QList<MenuItem*> all = items();
    QAction* before = index >= 0 && index < all.size() ? all.at(index) : nullptr;
    item->setParent(this);
    insertAction(before, item);
    return item;
}

void Menu::addSeparatorIfNeeded()
{
    const QList<MenuItem*> all = items();
    if (all.isEmpty() || all.last()->isSeparator())
        return;
    addItem(MenuItem::separatorItem());
}

void Menu::removeItem(MenuItem* item)
{
    if (!item || indexOfItem(item) < 0)
        return;
    removeAction(item);
    item->setParent(nullptr);
    // Destroyed only once control is back in the event loop, so an action can remove the very item
    // that sent it. Its submenu goes with it.
    item->deleteLater();
}

void Menu::removeItemAtIndex(int index) { removeItem(itemAtIndex(index)); }

void Menu::removeAllItems()
{
    for (MenuItem* item : items())
        removeItem(item);
}

void Menu::removeDisabledItems()
{
    // Goes by the enabled state as it stands; nothing is validated here, so update() has to run
    // first for current answers.
    for (MenuItem* item : items())
        if (!item->isSeparator() && !item->isEnabled())
            removeItem(item);
    tidySeparators();
}

void Menu::update()
{
    if (autoenablesItems_) {
        for (MenuItem* item : items()) {
            if (item->isSeparator())
                continue;
            // An item that only opens a submenu has no action to validate and stays enabled
            // whatever the submenu holds.
            if (item->submenu() && item->action().isEmpty()) {
                item->setEnabled(true);
                continue;
            }
            if (item->action().isEmpty() && !item->target()) {
                // An item without an action is a label: shown, not chosen.
                item->setEnabled(false);
                continue;
            }
            Application::shared()->updateMenuItem(item);
        }
    }
    tidySeparators();
}

void Menu::tidySeparators()
{
    // A separator waits as pending until a visible item follows it. In separator, New, separator,
    // separator, Close, separator, the first is hidden as leading, the second shown when Close
    // comes, the third hidden as double and the last as trailing. Each run decides afresh, so a
    // separator hidden earlier can return.
    bool sawItem = false;
    MenuItem* pending = nullptr;
    for (MenuItem* item : items()) {
        if (item->isSeparator()) {
            if (pending || !sawItem)
                item->setVisible(false);
            else
                pending = item;
            continue;
        }
        if (!item->isVisible())
            continue;
        if (pending) {
            pending->setVisible(true);
            pending = nullptr;
        }
        sawItem = true;
    }
    if (pending)
        pending->setVisible(false);
}

bool Menu::performKeyEquivalent(const Event& event)
{
    for (MenuItem* item : items()) {
        // A hidden item also keeps its whole submenu out of the search.
        if (item->isSeparator() || item->isHidden())
            continue;
        if (Menu* sub = item->submenu()) {
            if (sub->performKeyEquivalent(event))
                return true;
            continue;
        }
        if (!item->matchesKeyEquivalent(event))
            continue;
        // The first match decides for this menu: if it is disabled, later items here are not
        // tried. False also means "not found", so a supermenu goes on with its next item.
        if (!Application::shared()->updateMenuItem(item))
            return false;
        // Sent directly, not through trigger(), so QAction does not toggle a checkable item.
        Application::shared()->sendAction(item->action(), item->target(), item);
        return true;
    }
    return false;
}

void Menu::popUpMenuPositioningItem(MenuItem* item, const QPoint& location, QWidget* view)
{
    // Without a view the location is taken as global already.
    const QPoint global = view ? view->mapToGlobal(location) : location;
    popup(global, item);
}

void Menu::popUpContextMenu(Menu* menu, const Event& event, QWidget* view)
{
    if (!menu)
        return;
    QWidget* window = event.window();
    // The event's window gives the place; without one it is the view's top left corner, and
    // without a view either, the pointer.
    QPoint global = window ? window->mapToGlobal(event.locationInWindow()) : QCursor::pos();
    if (!window && view)
        global = view->mapToGlobal(QPoint(0, 0));
    menu->popup(global);
}

Menu* Menu::supermenu() const { return superitem_ ? superitem_->parentMenu() : nullptr; }

void Menu::actionEvent(QActionEvent* event)
{
    // QMenu handles the change first, so listeners to itemsChanged find it up to date. Changes to
    // an item's text or state are not announced.
    QMenu::actionEvent(event);
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)
        emit itemsChanged();
}

void Menu::willShow()
{
    if (delegate_) {
        // The delegate may add or replace items here, so validation comes after both calls.
        delegate_->menuNeedsUpdate(this);
        delegate_->menuWillOpen(this);
    }
    update();
}

} // namespace platform
