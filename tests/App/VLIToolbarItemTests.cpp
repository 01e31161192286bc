// The document window's toolbar items: button items validated through the
// window's own responder chain, their menu forms in the overflow menu, and the
// toolbar following the desktop's toolbar style.

#include "App/Sync/SyncToolbarItemButton.h"
#include "App/Theme/VLIToolbarImages.h"
#include "App/VLIToolbar.h"
#include "App/VLIToolbarItem.h"

#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace velloc;
using platform::Responder;
using platform::ToolbarItem;

namespace {

// A pane's responder: answers the actions it is given, validating each as told.
class PaneResponder : public Responder {
public:
    // `validates`: none means the responder implements the action but keeps
    // the platform's validation (which enables).
    void answer(const QString& action, std::optional<bool> validates, QString label = {})
    {
        addActionHandler(action, [this, action](QObject*) { performed.append(action); });
        validation[action] = {validates, label};
    }
    void forget(const QString& action)
    {
        removeActionHandler(action);
        validation.remove(action);
    }
    // The general validation, which the toolbar and the menu forms both come to.
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override
    {
        validatedActions.append(item->action());
        auto it = validation.constFind(item->action());
        if (it == validation.constEnd() || !it->first)
            return Responder::validateUserInterfaceItem(item);
        if (auto* toolbarItem = dynamic_cast<ToolbarItem*>(item); toolbarItem && !it->second.isEmpty())
            toolbarItem->setLabel(it->second);
        return *it->first;
    }
    QString responderName() const override { return QStringLiteral("Pane"); }

    QHash<QString, std::pair<std::optional<bool>, QString>> validation;
    QStringList performed;
    QStringList validatedActions;
};

class ItemsDelegate : public platform::ToolbarDelegate {
public:
    platform::ToolbarItem* toolbarItemForItemIdentifier(platform::Toolbar*, const QString& identifier, bool) override
    {
        auto* item = new VLIToolbarItem(identifier);
        item->setLabel(identifier);
        item->setAction(actions.value(identifier));
        return item;
    }
    QStringList toolbarDefaultItemIdentifiers(platform::Toolbar*) override { return identifiers; }
    QStringList identifiers;
    QHash<QString, QString> actions;
};

// A window whose focused field sits in a pane with its own responder, then a
// second responder further up (the window's content), as a window controller's
// panes stand in the chain.
struct ToolbarWindow {
    explicit ToolbarWindow(const QStringList& identifiers, const QHash<QString, QString>& actions)
    {
        delegate.identifiers = identifiers;
        delegate.actions = actions;
        window = std::make_unique<platform::Window>();
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* pane = new QWidget(content);
        field = new QLineEdit(pane);
        (new QVBoxLayout(pane))->addWidget(field);
        layout->addWidget(pane);
        window->setContentView(content);
        paneResponder.attachToWidget(pane);
        contentResponder.attachToWidget(content);
        toolbar = new VLIToolbar(QStringLiteral("Database"));
        window->setToolbar(toolbar);
        toolbar->setDelegate(&delegate);
        window->resize(900, 400);
    }
    ~ToolbarWindow()
    {
        toolbar->setDelegate(nullptr);
        window.reset();
    }
    VLIToolbarItem* item(const QString& identifier) const { return qobject_cast<VLIToolbarItem*>(toolbar->itemWithIdentifier(identifier)); }
    bool show()
    {
        if (!platform::test::makeKey(window.get()))
            return false;
        field->setFocus();
        return platform::test::runUntil([this] { return field->hasFocus(); });
    }

    ItemsDelegate delegate;
    PaneResponder paneResponder;
    PaneResponder contentResponder;
    std::unique_ptr<platform::Window> window;
    QLineEdit* field = nullptr;
    VLIToolbar* toolbar = nullptr;
};

TEST(VLIToolbarItemTest, ButtonItemsFollowTheResponderThatAnswersAndAreDisabledWhenNobodyDoes)
{
    ToolbarWindow w({"Flag", "Unanswered", "Silent", "Further", "NoAction"},
                    {{"Flag", "flagTasks:"}, {"Unanswered", "quickOpen:"}, {"Silent", "toggleInspectorPanel:"},
                     {"Further", "showViewOptions:"}});
    // The pane answers Flag (disabled, relabelled) and implements the inspector
    // toggle without validating it; the content further up validates the view options.
    w.paneResponder.answer("flagTasks:", false, "Unflag");
    w.paneResponder.answer("toggleInspectorPanel:", std::nullopt);
    w.contentResponder.answer("showViewOptions:", false);
    w.contentResponder.answer("flagTasks:", true); // never asked: the pane comes first
    ASSERT_TRUE(w.show());

    struct Case {
        const char* identifier;
        bool enabledBefore;
        bool expectedAfter;
        const char* expectedLabel;
    };
    const Case cases[] = {
        {"Flag", true, false, "Unflag"},        // the first responder that answers decides, and sets the label
        {"Unanswered", true, false, "Unanswered"}, // nobody answers: disabled, as a menu item is
        {"Silent", false, true, "Silent"},      // answers without validating: the platform's default enables
        {"Further", true, false, "Further"},    // a responder further up the chain decides
        {"NoAction", true, false, "NoAction"},  // no action: disabled
    };
    for (const Case& c : cases) {
        VLIToolbarItem* item = w.item(c.identifier);
        ASSERT_TRUE(item) << c.identifier;
        item->setEnabled(c.enabledBefore);
        item->validate();
        EXPECT_EQ(item->isEnabled(), c.expectedAfter) << c.identifier << " from " << c.enabledBefore;
        EXPECT_EQ(item->label(), c.expectedLabel) << c.identifier;
        // The toolbar's button follows the item.
        QAbstractButton* button = item->button();
        ASSERT_TRUE(button) << c.identifier;
        EXPECT_EQ(button->isEnabled(), c.expectedAfter) << c.identifier;
        EXPECT_EQ(button->text(), c.expectedLabel) << c.identifier;
    }
    EXPECT_FALSE(w.contentResponder.validatedActions.contains("flagTasks:"));
    EXPECT_TRUE(w.contentResponder.validatedActions.contains("showViewOptions:"));

    // The toolbar validates by itself: the answer changes, the item follows.
    w.paneResponder.answer("flagTasks:", true, "Flag");
    w.toolbar->setNeedsValidation();
    ASSERT_TRUE(platform::test::runUntil([&] { return w.item("Flag")->isEnabled(); }));
    EXPECT_EQ(w.item("Flag")->label(), "Flag");
    // Clicking sends the action to the pane; the validation after the click
    // shows what the action changed.
    w.paneResponder.answer("flagTasks:", true, "Unflag");
    QTest::mouseClick(w.item("Flag")->button(), Qt::LeftButton);
    EXPECT_EQ(w.paneResponder.performed, QStringList{"flagTasks:"});
    EXPECT_TRUE(platform::test::runUntil([&] { return w.item("Flag")->label() == "Unflag"; }));
    EXPECT_TRUE(w.item("Flag")->isEnabled());
}

TEST(VLIToolbarItemTest, AnExplicitTargetAloneDecides)
{
    ToolbarWindow w({"Share"}, {{"Share", "showShareMenu:"}});
    w.paneResponder.answer("showShareMenu:", false);
    ASSERT_TRUE(w.show());
    VLIToolbarItem* share = w.item("Share");

    // A target that does not implement the action: the chain is not asked
    // (although the pane would enable it) and the item is disabled.
    w.paneResponder.answer("showShareMenu:", true);
    PaneResponder target;
    share->setTarget(&target);
    w.paneResponder.validatedActions.clear();
    share->setEnabled(true);
    share->validate();
    EXPECT_FALSE(share->isEnabled());
    EXPECT_FALSE(w.paneResponder.validatedActions.contains("showShareMenu:"));

    // A target that implements it decides, whatever the chain would say.
    target.answer("showShareMenu:", true);
    share->setEnabled(false);
    share->validate();
    EXPECT_TRUE(share->isEnabled());
    target.answer("showShareMenu:", false);
    share->validate();
    EXPECT_FALSE(share->isEnabled());
    EXPECT_FALSE(w.paneResponder.validatedActions.contains("showShareMenu:"));
}

TEST(VLIToolbarItemTest, AWindowBehindTheKeyWindowValidatesAgainstItsOwnPanes)
{
    ToolbarWindow behind({"Flag"}, {{"Flag", "flagTasks:"}});
    ToolbarWindow front({"Flag"}, {{"Flag", "flagTasks:"}});
    behind.paneResponder.answer("flagTasks:", false);
    front.paneResponder.answer("flagTasks:", true);
    ASSERT_TRUE(behind.show());
    ASSERT_TRUE(front.show());
    ASSERT_TRUE(front.window->isKeyWindow());

    behind.item("Flag")->setEnabled(true);
    behind.item("Flag")->validate();
    front.item("Flag")->validate();
    EXPECT_FALSE(behind.item("Flag")->isEnabled());
    EXPECT_TRUE(front.item("Flag")->isEnabled());
}

TEST(VLIToolbarItemTest, TheMenuFormPerformsTheItemsActionFromTheOverflowMenuInEveryDisplayMode)
{
    ToolbarWindow w({"Flag", "Inspect", "Options", "Quick"},
                    {{"Flag", "flagTasks:"}, {"Inspect", "toggleInspectorPanel:"}, {"Options", "showViewOptions:"},
                     {"Quick", "quickOpen:"}});
    w.paneResponder.answer("flagTasks:", true);
    w.paneResponder.answer("toggleInspectorPanel:", true);
    w.paneResponder.answer("showViewOptions:", false);
    w.paneResponder.answer("quickOpen:", true);

    // Out of any toolbar the platform's form is all there is: a title, no action.
    VLIToolbarItem loose(QStringLiteral("Loose"));
    loose.setLabel(QStringLiteral("Loose"));
    loose.setAction(QStringLiteral("flagTasks:"));
    std::unique_ptr<platform::MenuItem> looseForm(loose.menuFormRepresentation());
    EXPECT_EQ(looseForm->title(), "Loose");
    EXPECT_TRUE(looseForm->action().isEmpty());

    for (const platform::ToolbarDisplayMode mode : {platform::ToolbarDisplayMode::LabelOnly, platform::ToolbarDisplayMode::IconAndLabel}) {
        w.toolbar->setDisplayMode(mode);
        w.window->resize(900, 400);
        ASSERT_TRUE(w.show());
        // Too narrow for all four: the last ones go to the overflow menu.
        w.window->resize(120, 400);
        ASSERT_TRUE(platform::test::runUntil([&] { return w.toolbar->overflowItems().size() >= 2; })) << int(mode);
        const QList<ToolbarItem*> overflow = w.toolbar->overflowItems();
        EXPECT_EQ(overflow.last()->itemIdentifier(), "Quick");

        platform::Menu* menu = w.toolbar->overflowMenu();
        const QList<platform::test::MenuItemState> states = platform::test::openMenu(menu);
        ASSERT_EQ(states.size(), overflow.size());
        const platform::test::MenuItemState* quick = platform::test::findState(states, "quickOpen:");
        ASSERT_TRUE(quick);
        EXPECT_EQ(quick->title, "Quick");
        EXPECT_TRUE(quick->enabled);
        if (const platform::test::MenuItemState* options = platform::test::findState(states, "showViewOptions:"))
            EXPECT_FALSE(options->enabled) << int(mode); // validated as any menu is when it opens

        w.paneResponder.performed.clear();
        menu->itemAtIndex(menu->indexOfItemWithAction("quickOpen:"))->trigger();
        EXPECT_EQ(w.paneResponder.performed, QStringList{"quickOpen:"}) << int(mode);
    }

    // The toolbar's overflow button opens that menu.
    auto* extension = w.toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(extension);
    ASSERT_TRUE(platform::test::runUntil([&] { return extension->isVisible(); }));
    QTest::mouseClick(extension, Qt::LeftButton);
    platform::Menu* opened = w.toolbar->findChild<platform::Menu*>();
    ASSERT_TRUE(platform::test::runUntil([&] {
        opened = nullptr;
        for (platform::Menu* m : w.toolbar->findChildren<platform::Menu*>())
            if (m->isVisible())
                opened = m;
        return opened != nullptr;
    }));
    EXPECT_GE(opened->indexOfItemWithAction("quickOpen:"), 0);
    opened->hide();
}

TEST(VLIToolbarItemTest, TheSyncButtonIsEnabledByItsConditionAndShowsSyncing)
{
    ToolbarWindow w({}, {});
    ASSERT_TRUE(w.show());
    auto* sync = new SyncToolbarItemButton(QStringLiteral("SynchronizeWithServer"));
    sync->setAction(QStringLiteral("syncAfterPresentingPreviousSyncError:"));
    sync->setIdleImage(VLIToolbarImage(QStringLiteral("view-refresh")));
    bool isDefault = false;
    sync->setEnabledCondition([&] { return isDefault; });
    w.toolbar->addAction(sync);
    sync->setParent(w.toolbar);

    // Enabled only where the condition holds and the responder that answers agrees.
    struct Case {
        bool condition;
        std::optional<bool> answer; // none: nobody implements the sync action
        bool expected;
    };
    const Case cases[] = {
        {true, true, true}, {false, true, false}, {true, false, false}, {true, std::nullopt, false}, {false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        isDefault = c.condition;
        w.paneResponder.forget("syncAfterPresentingPreviousSyncError:");
        if (c.answer)
            w.paneResponder.answer("syncAfterPresentingPreviousSyncError:", *c.answer);
        sync->validate();
        EXPECT_EQ(sync->isEnabled(), c.expected) << c.condition << " " << c.answer.value_or(-1);
    }

    const qint64 idle = sync->image().cacheKey();
    sync->syncingStarted();
    EXPECT_TRUE(sync->isSyncing());
    EXPECT_NE(sync->image().cacheKey(), idle);
    sync->syncingStopped();
    EXPECT_FALSE(sync->isSyncing());
}

// A desktop whose toolbar style is set as the test says.
class DesktopStyle : public QProxyStyle {
public:
    explicit DesktopStyle(int buttonStyle, int iconSize = 0) : QProxyStyle(QStringLiteral("Fusion")), buttonStyle_(buttonStyle), iconSize_(iconSize) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override
    {
        if (hint == SH_ToolButtonStyle)
            return buttonStyle_;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ToolBarIconSize && iconSize_ > 0)
            return iconSize_;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int buttonStyle_;
    int iconSize_;
};

TEST(VLIToolbarTest, TheDisplayModeAndIconSizeFollowTheDesktopsToolbarStyle)
{
    struct Case {
        Qt::ToolButtonStyle desktop;
        platform::ToolbarDisplayMode expectedMode;
        Qt::ToolButtonStyle defaultMode;      // the toolbar in its default display mode
        Qt::ToolButtonStyle iconAndLabelMode; // …and asked for icons and labels
    };
    const Case cases[] = {
        {Qt::ToolButtonIconOnly, platform::ToolbarDisplayMode::IconOnly, Qt::ToolButtonIconOnly, Qt::ToolButtonTextUnderIcon},
        {Qt::ToolButtonTextOnly, platform::ToolbarDisplayMode::LabelOnly, Qt::ToolButtonTextOnly, Qt::ToolButtonTextUnderIcon},
        {Qt::ToolButtonTextBesideIcon, platform::ToolbarDisplayMode::IconAndLabel, Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon},
        {Qt::ToolButtonTextUnderIcon, platform::ToolbarDisplayMode::IconAndLabel, Qt::ToolButtonTextUnderIcon, Qt::ToolButtonTextUnderIcon},
    };
    for (const Case& c : cases) {
        DesktopStyle style(c.desktop, 20);
        EXPECT_EQ(VLIToolbar::desktopDisplayMode(&style), c.expectedMode) << c.desktop;
        ToolbarWindow w({"Flag"}, {{"Flag", "flagTasks:"}});
        w.toolbar->setStyle(&style);
        EXPECT_EQ(w.toolbar->toolButtonStyle(), c.defaultMode) << c.desktop;
        EXPECT_EQ(w.toolbar->iconSize(), QSize(20, 20));
        EXPECT_EQ(qobject_cast<QToolButton*>(w.item("Flag")->button())->toolButtonStyle(), c.defaultMode);
        w.toolbar->setDisplayMode(platform::ToolbarDisplayMode::IconAndLabel);
        EXPECT_EQ(w.toolbar->toolButtonStyle(), c.iconAndLabelMode) << c.desktop;
        w.toolbar->setDisplayMode(platform::ToolbarDisplayMode::IconOnly);
        EXPECT_EQ(w.toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // An explicit size mode is the platform's; the default one is the desktop's again.
        w.toolbar->setSizeMode(platform::ToolbarSizeMode::Small);
        EXPECT_EQ(w.toolbar->iconSize(), QSize(16, 16));
        w.toolbar->setSizeMode(platform::ToolbarSizeMode::Default);
        EXPECT_EQ(w.toolbar->iconSize(), QSize(20, 20));
        w.toolbar->setStyle(nullptr);
    }
}

} // namespace
