// A toolbar built from a configuration, validated through the responder chain.

#include "TesselAppKit/TAToolbarWindowController.h"

#include "PlatformUI/TestSupport.h"

#include <QCoreApplication>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds toolbars from configurations registered by name, then checks their items, enabled states,
// saved layouts and translated texts. A window controller subclass names the configuration it
// wants, and this helper creates the items whose identifiers start with its prefix. Whether an
// item is enabled depends on its action: something in the responder chain must answer it, and the
// controller's validation may still refuse. Registration is static, so each test registers its
// configurations before creating the controller that reads them.
class PerspectiveHelper : public TAToolbarHelper {
public:
    QString templateItemIdentifier() const override { return QStringLiteral("Perspective:"); }
    QStringList allowedItemIdentifiers() const override { return {QStringLiteral("Perspective:Inbox")}; }
    ToolbarItem* itemForIdentifier(const QString& identifier, bool) override
    {
        auto* item = new ToolbarItem(identifier);
        // "Perspective:" is 12 characters long, so "Perspective:Inbox" gets the label "Inbox". A
        // longer or shorter prefix needs a different offset.
        item->setLabel(identifier.mid(12));
        item->setAction(QStringLiteral("switchToPerspective:"));
        return item;
    }
};

class DatabaseWindowController : public TAToolbarWindowController {
public:
    explicit DatabaseWindowController(QString configuration = QStringLiteral("TestDocument"))
        : configuration_(std::move(configuration))
    {
        addActionHandler(QStringLiteral("toggleInspector:"), [this](QObject*) { ++inspectorToggles; });
        // The handler does nothing but makes this controller answer the action; quickOpen:, which
        // has no handler, ends up disabled.
        addActionHandler(QStringLiteral("flagTasks:"), [](QObject*) {});
    }
    QString toolbarIdentifier() const override { return QStringLiteral("Database"); }
    QString toolbarConfigurationName() const override { return configuration_; }
    bool validateToolbarItem(ToolbarItem* item) override
    {
        if (item->action() == QLatin1String("flagTasks:")) {
            // Validation also updates the label, and does so before the result is returned, so the
            // text follows the flag even on a disabled item.
            item->setLabel(flagged ? QStringLiteral("Unflag") : QStringLiteral("Flag"));
            return hasSelection;
        }
        return TAToolbarWindowController::validateToolbarItem(item);
    }
    int inspectorToggles = 0;
    bool flagged = false;
    bool hasSelection = false;

private:
    QString configuration_;
};

// A catalogue that knows a few texts in one context only.
class GermanCatalogue : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const QHash<QString, QString> texts{{"Inspect", "Prüfen"}, {"Show the inspector", "Informationen einblenden"}};
        // Contexts are compared by content, not by pointer. A null string means no translation,
        // and Qt then falls back to the source text.
        return QLatin1String(context) == QLatin1String(expectedContext) ? texts.value(QString::fromUtf8(source)) : QString();
    }
    // Changeable so that a test can switch the known context while the catalogue stays installed.
    const char* expectedContext = "Toolbar";
};

TEST(TAToolbarWindowControllerTest, ItemsComeFromTheConfigurationAndValidateThroughTheChain)
{
    // "Perspective:Inbox" is listed among the defaults but has no entry under items, so it has to
    // come from the helper. The order of the defaults is the order in the toolbar.
    TAToolbarWindowController::registerToolbarConfiguration(QStringLiteral("TestDocument"), {
        {"defaultItemIdentifiers", QStringList{"ToggleInspector", "FlagTasks", "QuickOpen", "NSToolbarFlexibleSpaceItem", "Perspective:Inbox"}},
        {"items", QVariantMap{
            {"ToggleInspector", QVariantMap{{"label", "Inspect"}, {"toolTip", "Show the inspector"}, {"action", "toggleInspector:"}}},
            {"FlagTasks", QVariantMap{{"label", "Flag"}, {"action", "flagTasks:"}}},
            {"QuickOpen", QVariantMap{{"label", "Quick Open"}, {"action", "quickOpen:"}}},
        }},
    });
    TAToolbarWindowController::registerToolbarHelper(new PerspectiveHelper);
    DatabaseWindowController controller;
    ASSERT_TRUE(test::makeKey(controller.window()));
    Toolbar* toolbar = controller.toolbar();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"ToggleInspector", "FlagTasks", "QuickOpen", "NSToolbarFlexibleSpaceItem",
                                                       "Perspective:Inbox"}));
    ToolbarItem* inspector = toolbar->itemWithIdentifier("ToggleInspector");
    ToolbarItem* flag = toolbar->itemWithIdentifier("FlagTasks");
    ToolbarItem* quickOpen = toolbar->itemWithIdentifier("QuickOpen");
    EXPECT_EQ(inspector->toolTip(), "Show the inspector");
    EXPECT_EQ(toolbar->itemWithIdentifier("Perspective:Inbox")->label(), "Inbox");

    // Validation happens while the event loop runs. Waiting for this item to be disabled shows
    // that a pass has reached it before the other states are checked.
    ASSERT_TRUE(test::runUntil([&] { return !quickOpen->isEnabled(); }));
    EXPECT_TRUE(inspector->isEnabled());
    EXPECT_FALSE(flag->isEnabled()); // nothing selected
    EXPECT_FALSE(quickOpen->isEnabled()); // nobody answers quickOpen:

    // Clicking sends the action up the chain; validation follows the new state.
    controller.hasSelection = true;
    // Setting these fields changes nothing on the toolbar by itself; the item picks them up at the
    // next validation, awaited after the click.
    controller.flagged = true;
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(inspector));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(controller.inspectorToggles, 1);
    ASSERT_TRUE(test::runUntil([&] { return flag->isEnabled(); }));
    EXPECT_EQ(flag->label(), "Unflag");

    // The View menu's toolbar toggle hides it.
    EXPECT_TRUE(toolbar->isShown());
    // Sent without naming a target, so the action has to find its way to the toolbar through the
    // chain.
    test::sendAction(QStringLiteral("toggleToolbarShown:"));
    EXPECT_FALSE(toolbar->isShown());

    // A saved configuration restores; identifiers no longer allowed drop out.
    QVariantMap saved = toolbar->configuration();
    // The saved state was taken while the toolbar was hidden. Restoring it drops "Retired", puts
    // QuickOpen ahead of ToggleInspector as saved, and leaves the toolbar hidden.
    saved.insert("itemIdentifiers", QStringList{"QuickOpen", "Retired", "ToggleInspector"});
    toolbar->setConfiguration(saved);
    EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"QuickOpen", "ToggleInspector"}));
    EXPECT_FALSE(toolbar->isShown());
}

TEST(TAToolbarWindowControllerTest, ConfiguredTextsAreTranslatedInTheConfigurationsContext)
{
    // Both configurations share these items, so any difference in their texts comes from the
    // translation context alone.
    const QVariantMap items{{"ToggleInspector", QVariantMap{{"label", "Inspect"}, {"toolTip", "Show the inspector"}, {"action", "toggleInspector:"}}},
                            {"QuickOpen", QVariantMap{{"label", "Quick Open"}, {"action", "quickOpen:"}}}};
    TAToolbarWindowController::registerToolbarConfiguration(QStringLiteral("Translated"), {
        {"defaultItemIdentifiers", QStringList{"ToggleInspector", "QuickOpen"}}, {"items", items}});
    TAToolbarWindowController::registerToolbarConfiguration(QStringLiteral("OwnContext"), {
        {"translationContext", "Inspector"}, {"defaultItemIdentifiers", QStringList{"ToggleInspector"}}, {"items", items}});
    GermanCatalogue catalogue;
    QCoreApplication::installTranslator(&catalogue);

    DatabaseWindowController translated(QStringLiteral("Translated"));
    ASSERT_TRUE(test::makeKey(translated.window()));
    ToolbarItem* inspector = translated.toolbar()->itemWithIdentifier("ToggleInspector");
    EXPECT_EQ(inspector->label(), "Prüfen");
    EXPECT_EQ(inspector->toolTip(), "Informationen einblenden");
    // A text the catalogue lacks stays as written.
    EXPECT_EQ(translated.toolbar()->itemWithIdentifier("QuickOpen")->label(), "Quick Open");

    // A configuration naming its own context is looked up there, not under "Toolbar".
    DatabaseWindowController own(QStringLiteral("OwnContext"));
    ASSERT_TRUE(test::makeKey(own.window()));
    // The lookup uses "Inspector" while the catalogue still knows only "Toolbar", so the source
    // text remains.
    EXPECT_EQ(own.toolbar()->itemWithIdentifier("ToggleInspector")->label(), "Inspect");
    catalogue.expectedContext = "Inspector";
    // A new controller builds its toolbar after the switch of context; the earlier one was built
    // before it.
    DatabaseWindowController ownAgain(QStringLiteral("OwnContext"));
    ASSERT_TRUE(test::makeKey(ownAgain.window()));
    EXPECT_EQ(ownAgain.toolbar()->itemWithIdentifier("ToggleInspector")->label(), "Prüfen");
    // Translators apply to the whole application, so this one is removed before the local
    // catalogue goes away and later tests see source texts again.
    QCoreApplication::removeTranslator(&catalogue);
}

} // namespace
