#pragma once
// A window controller whose toolbar is built from a named configuration: the
// default and allowed item identifiers and, per identifier, the label, palette
// label, tool tip, image and action. Configurations are registered in code or
// read from the resource ":/toolbars/<name>.json". Toolbar helpers contribute
// items whose identifiers start with their template identifier. Labels,
// palette labels and tool tips are translated in the context the configuration
// names as "translationContext" ("Toolbar" by default).
//
//   {"defaultItemIdentifiers": ["QuickEntry", "NSToolbarFlexibleSpaceItem"],
//    "allowedItemIdentifiers": ["QuickEntry", "Share"],
//    "items": {"QuickEntry": {"label": "Quick Entry", "toolTip": "…",
//                             "image": "list-add", "action": "toggleQuickEntryWindow:"}}}

#include "PlatformUI/Toolbar.h"
#include "PlatformUI/WindowController.h"

#include <QVariantMap>

class TAToolbarHelper {
public:
    virtual ~TAToolbarHelper() = default;
    // Identifiers this helper makes start with it.
    virtual QString templateItemIdentifier() const = 0;
    virtual QStringList allowedItemIdentifiers() const = 0;
    virtual platform::ToolbarItem* itemForIdentifier(const QString& identifier, bool willBeInserted) = 0;
    virtual void finishSetupForToolbarItem(platform::ToolbarItem*, platform::Toolbar*, bool /*willBeInserted*/) {}
};

class TAToolbarWindowController : public platform::WindowController, public platform::ToolbarDelegate {
    Q_OBJECT
public:
    explicit TAToolbarWindowController(platform::Window* window = nullptr, QObject* parent = nullptr);
    ~TAToolbarWindowController() override;

    virtual QString toolbarIdentifier() const = 0;
    virtual QString toolbarConfigurationName() const = 0;
    virtual platform::ToolbarDisplayMode defaultToolbarDisplayMode() const { return platform::ToolbarDisplayMode::IconAndLabel; }

    static void registerToolbarConfiguration(const QString& name, const QVariantMap& configuration);
    // The registered configuration, else the resource's; empty when neither exists.
    static QVariantMap toolbarConfiguration(const QString& name);
    // Helpers live for the process (the registry takes them).
    static void registerToolbarHelper(TAToolbarHelper* helper);

    platform::Toolbar* toolbar() const;
    // The toolbar the window gets when it loads; a subclass may give its own kind.
    virtual platform::Toolbar* makeToolbar() const { return new platform::Toolbar(toolbarIdentifier()); }

    // ToolbarDelegate: items from the configuration or a helper.
    platform::ToolbarItem* toolbarItemForItemIdentifier(platform::Toolbar* toolbar, const QString& identifier,
                                                        bool willBeInserted) override;
    QStringList toolbarDefaultItemIdentifiers(platform::Toolbar* toolbar) override;
    QStringList toolbarAllowedItemIdentifiers(platform::Toolbar* toolbar) override;

protected:
    void windowDidLoad() override;
    // The item the configuration describes (a button sending its action).
    platform::ToolbarItem* configuredItem(const QString& identifier) const;
};
