// The toolbar's overflow: the items it has no room for go to a menu of their
// menu forms (a group's form holds its subitems), and the delegate hears of a
// size change before it happens.

#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Toolbar.h"
#include "PlatformUI/Window.h"

#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

class Delegate : public ToolbarDelegate {
public:
    ToolbarItem* toolbarItemForItemIdentifier(Toolbar*, const QString& identifier, bool) override
    {
        if (identifier == "Pair") {
            auto* group = new ToolbarItemGroup(identifier);
            group->setLabel("Pair");
            auto* left = new ToolbarItem("Left");
            left->setLabel("Left");
            auto* right = new ToolbarItem("Right");
            right->setLabel("Right");
            group->setSubitems({left, right});
            return group;
        }
        auto* item = new ToolbarItem(identifier);
        item->setLabel(identifier);
        item->setAction(identifier.toLower() + ":");
        return item;
    }
    QStringList toolbarDefaultItemIdentifiers(Toolbar*) override { return {"Pair", "One", "Two", "Three"}; }
    void toolbarWillSetSizeMode(Toolbar* toolbar, ToolbarSizeMode mode) override
    {
        sizeChanges.append({int(toolbar->sizeMode()), int(mode)});
    }
    QList<std::pair<int, int>> sizeChanges; // from, to
};

TEST(ToolbarOverflowTest, ItemsWithoutRoomGoToTheOverflowMenuAsTheirMenuForms)
{
    Delegate delegate;
    Window window;
    auto* toolbar = new Toolbar("Test");
    window.setToolbar(toolbar);
    toolbar->setDelegate(&delegate);
    window.resize(800, 300);
    ASSERT_TRUE(test::makeKey(&window));
    EXPECT_TRUE(toolbar->overflowItems().isEmpty());

    window.resize(90, 300);
    ASSERT_TRUE(test::runUntil([&] { return toolbar->overflowItems().size() >= 2; }));
    EXPECT_EQ(toolbar->overflowItems().last()->itemIdentifier(), "Three");
    Menu* menu = toolbar->overflowMenu();
    EXPECT_EQ(menu->numberOfItems(), toolbar->overflowItems().size());
    // The platform's form: the label, no action of its own.
    MenuItem* three = menu->itemWithTitle("Three");
    ASSERT_TRUE(three);
    EXPECT_TRUE(three->action().isEmpty());

    // A group's form offers its subitems.
    std::unique_ptr<MenuItem> pair(toolbar->itemWithIdentifier("Pair")->menuFormRepresentation());
    EXPECT_EQ(pair->title(), "Pair");
    ASSERT_TRUE(pair->hasSubmenu());
    EXPECT_EQ(pair->submenu()->numberOfItems(), 2);
    EXPECT_TRUE(pair->submenu()->itemWithTitle("Right"));

    // A new overflow menu replaces the last one.
    QPointer<Menu> first = menu;
    toolbar->overflowMenu();
    test::runEventLoop(10);
    EXPECT_FALSE(first);

    toolbar->setSizeMode(ToolbarSizeMode::Small);
    toolbar->setSizeMode(ToolbarSizeMode::Regular);
    EXPECT_EQ(delegate.sizeChanges, (QList<std::pair<int, int>>{{0, 2}, {2, 1}}));
    toolbar->setDelegate(nullptr);
}

} // namespace
