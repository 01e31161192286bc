#pragma once
// The node menu tests' fixture: the content outline fixture (a Projects
// content tree over the tree tests' database, every row expanded), with the
// context menu of a selection read and chosen from as a person would.

#include "../ContentControllers/ContentOutlineTestSupport.h"

#include "App/ContentTableView/PlatformTreeControllerMenus.h"
#include "App/ContentTableView/StatusMainMenu.h"
#include "App/ContentTableView/TaskContextMenu.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/TestSupport.h"

#include <QPointer>

namespace velloc::test {

class NodeMenuTest : public ContentOutlineTest {
protected:
    void SetUp() override
    {
        ContentOutlineTest::SetUp();
        expandAll();
    }
    void TearDown() override
    {
        delete menu_.data();
        ContentOutlineTest::TearDown();
    }
    // The context menu of the rows of `objects`, validated as it is before it shows.
    platform::Menu* menuFor(std::initializer_list<TDOObject*> objects)
    {
        delete menu_.data();
        select(objects);
        QMenu* menu = controller_->outlineViewMenuForRows(outline_, outline_->selectedRowIndexes());
        menu_ = qobject_cast<platform::Menu*>(menu);
        if (menu_)
            menu_->update();
        return menu_.data();
    }
    // The titles of the items a person sees, "-" for a separator.
    static QStringList titles(platform::Menu* menu)
    {
        QStringList list;
        if (!menu)
            return list;
        for (platform::MenuItem* item : menu->items()) {
            if (item->isHidden())
                continue;
            list << (item->isSeparator() ? QStringLiteral("-") : item->title());
        }
        return list;
    }
    static platform::MenuItem* item(platform::Menu* menu, const QString& title)
    {
        return menu ? menu->itemWithTitle(title) : nullptr;
    }
    // A submenu's item, validated as when the submenu opens.
    static platform::MenuItem* subitem(platform::Menu* menu, const QString& submenu, const QString& title)
    {
        platform::MenuItem* parent = item(menu, submenu);
        if (!parent || !parent->submenu())
            return nullptr;
        parent->submenu()->update();
        return parent->submenu()->itemWithTitle(title);
    }
    // Chooses the item (it must be enabled), then lets the change reach the rows.
    void choose(platform::MenuItem* chosen)
    {
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(chosen->isEnabled()) << chosen->title().toStdString();
        chosen->trigger();
        display();
    }
    QPointer<platform::Menu> menu_;
};

} // namespace velloc::test
