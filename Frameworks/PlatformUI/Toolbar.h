#pragma once
// Toolbars over QToolBar: items by identifier, made by the toolbar's delegate,
// validated through the responder chain after every user event (coalesced),
// shown or hidden, with display and size modes and a configuration that can
// be saved and restored.

#include "PlatformUI/Responder.h"

#include <QPointer>
#include <QToolBar>
#include <QWidgetAction>

namespace platform {

class Menu;
class MenuItem;
class Toolbar;

class ToolbarItem : public QWidgetAction, public UserInterfaceItem {
    Q_OBJECT
public:
    explicit ToolbarItem(const QString& itemIdentifier, QObject* parent = nullptr);

    QString itemIdentifier() const { return identifier_; }
    QString label() const { return text(); }
    void setLabel(const QString& label) { setText(label); }
    QString paletteLabel() const { return paletteLabel_.isEmpty() ? text() : paletteLabel_; }
    void setPaletteLabel(const QString& label) { paletteLabel_ = label; }
    QIcon image() const { return icon(); }
    void setImage(const QIcon& image) { setIcon(image); }

    QString action() const override { return action_; }
    void setAction(const QString& action) { action_ = action; }
    Responder* target() const { return Responder::isAlive(target_) ? target_ : nullptr; }
    void setTarget(Responder* target) { target_ = target; }
    int tag() const override { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // A custom view instead of a button (the item owns it).
    QWidget* view() const { return defaultWidget(); }
    void setView(QWidget* view) { setDefaultWidget(view); }
    bool autovalidates() const { return autovalidates_; }
    void setAutovalidates(bool value) { autovalidates_ = value; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered) { bordered_ = bordered; }

    Toolbar* toolbar() const;
    // Validates through the chain (items of a group validate their subitems).
    virtual void validate();

    // The item as a menu item, as the toolbar's overflow menu shows it: a new
    // item the caller owns. The platform's form carries the label, image and
    // enabled state only; subclasses give it an action or a submenu.
    virtual MenuItem* menuFormRepresentation() const;

private:
    void send();

    QString identifier_;
    QString paletteLabel_;
    QString action_;
    Responder* target_ = nullptr;
    int tag_ = 0;
    bool autovalidates_ = true;
    bool bordered_ = false;
};

// Items shown side by side as one item.
class ToolbarItemGroup : public ToolbarItem {
    Q_OBJECT
public:
    explicit ToolbarItemGroup(const QString& itemIdentifier, QObject* parent = nullptr);
    QList<ToolbarItem*> subitems() const { return subitems_; }
    void setSubitems(const QList<ToolbarItem*>& items); // takes them
    void validate() override;
    // The group's label with its subitems' menu forms as a submenu.
    MenuItem* menuFormRepresentation() const override;

private:
    QList<ToolbarItem*> subitems_;
};

enum class ToolbarDisplayMode { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };
enum class ToolbarSizeMode { Default = 0, Regular = 1, Small = 2 };

class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    // A new item for the identifier; `willBeInserted` is false for a palette.
    virtual ToolbarItem* toolbarItemForItemIdentifier(Toolbar* toolbar, const QString& identifier, bool willBeInserted) = 0;
    virtual QStringList toolbarDefaultItemIdentifiers(Toolbar* toolbar) = 0;
    virtual QStringList toolbarAllowedItemIdentifiers(Toolbar* toolbar) { return toolbarDefaultItemIdentifiers(toolbar); }
    virtual void toolbarWillAddItem(Toolbar*, ToolbarItem*) {}
    virtual void toolbarDidRemoveItem(Toolbar*, ToolbarItem*) {}
    virtual bool toolbarShouldSelectItemWithIdentifier(Toolbar*, const QString&) { return true; }
    // Before the size mode changes (items may be rebuilt for the new size).
    virtual void toolbarWillSetSizeMode(Toolbar*, ToolbarSizeMode) {}
};


// Identifiers of the platform's standard items.
inline const QString ToolbarSpaceItemIdentifier = QStringLiteral("NSToolbarSpaceItem");
inline const QString ToolbarFlexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");

class Toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar(const QString& identifier, QWidget* parent = nullptr);
    ~Toolbar() override;

    QString identifier() const { return identifier_; }
    ToolbarDelegate* delegate() const { return delegate_; }
    // Setting a delegate fills the toolbar with its default items.
    void setDelegate(ToolbarDelegate* delegate);

    QList<ToolbarItem*> items() const;
    QStringList itemIdentifiers() const;
    ToolbarItem* itemWithIdentifier(const QString& identifier) const;
    // Asks the delegate for the item and inserts it; false when it gives none.
    bool insertItemWithItemIdentifier(const QString& identifier, int index);
    void removeItemAtIndex(int index);
    void setItemIdentifiers(const QStringList& identifiers);

    bool isShown() const { return !isHidden(); }
    void setShown(bool shown) { setVisible(shown); }

    ToolbarDisplayMode displayMode() const { return displayMode_; }
    void setDisplayMode(ToolbarDisplayMode mode);
    ToolbarSizeMode sizeMode() const { return sizeMode_; }
    void setSizeMode(ToolbarSizeMode mode);

    QString selectedItemIdentifier() const { return selectedItemIdentifier_; }
    void setSelectedItemIdentifier(const QString& identifier);

    // The items the toolbar has no room to show, in order, and the menu that
    // the toolbar's overflow button opens: their menu forms, validated as any
    // menu is when it opens. The menu is made afresh on every call (the
    // toolbar owns it until the next one).
    QList<ToolbarItem*> overflowItems() const;
    Menu* overflowMenu();

    // Item identifiers, modes and visibility as a property list, and back.
    QVariantMap configuration() const;
    void setConfiguration(const QVariantMap& configuration);

    void validateVisibleItems();
    // Coalesces requests into one validation on the next turn.
    void setNeedsValidation();
    static void setAllToolbarsNeedValidation();

private:
    QString identifier_;
    ToolbarDelegate* delegate_ = nullptr;
    ToolbarDisplayMode displayMode_ = ToolbarDisplayMode::Default;
    ToolbarSizeMode sizeMode_ = ToolbarSizeMode::Default;
    QString selectedItemIdentifier_;
    bool validationQueued_ = false;
    QPointer<Menu> overflowMenu_;
};

} // namespace platform
