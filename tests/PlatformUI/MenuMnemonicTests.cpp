// Mnemonics of menu items: marked in a title as desktop menus mark them, shown
// by Qt, kept when validation retitles the item, and never made from an
// ampersand of a plain title.

#include "PlatformUI/Menu.h"
#include "PlatformUI/MenuDescription.h"

#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

TEST(MenuMnemonicTest, MarkedTitlesShowTheirMnemonicAndKeepItWhenRetitled)
{
    struct Case {
        QString marked;
        QString title;    // what title() answers
        QChar mnemonic;
        QString text;     // what Qt is given to draw
    };
    // The rules in these rows: an ampersand marks the letter after it and leaves the title, a
    // doubled one stands for a single ampersand, only the first mark counts and later ones are
    // dropped, and one at the very end is plain text. The mnemonic keeps its case, as the 'f' of
    // "&first" shows.
    const QList<Case> cases = {
        {"&File", "File", 'F', "&File"},
        {"Select &All", "Select All", 'A', "Select &All"},
        {"Save && Close", "Save & Close", QChar(), "Save && Close"},
        {"&Rock && Roll", "Rock & Roll", 'R', "&Rock && Roll"},
        {"Only the &first &mark", "Only the first mark", 'f', "Only the &first mark"},
        {"Trailing&", "Trailing&", QChar(), "Trailing&&"},
        {"No mark", "No mark", QChar(), "No mark"},
    };
    for (const Case& c : cases) {
        MenuItem item;
        item.setTitleWithMnemonic(c.marked);
        EXPECT_EQ(item.title(), c.title) << qPrintable(c.marked);
        EXPECT_EQ(item.mnemonic(), c.mnemonic) << qPrintable(c.marked);
        EXPECT_EQ(item.text(), c.text) << qPrintable(c.marked);
    }

    // The key equivalent still follows the tab.
    MenuItem quit(QString(), QStringLiteral("terminate:"), QStringLiteral("q"));
    quit.setTitleWithMnemonic(QStringLiteral("&Quit"));
    // text() is the title, a tab and the shortcut. The shortcut part is only checked to be there,
    // because its wording is left to Qt.
    EXPECT_EQ(quit.text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("&Quit"));
    EXPECT_FALSE(quit.text().section(QLatin1Char('\t'), 1).isEmpty());

    // Validation retitles items: the mnemonic stays on its letter.
    MenuItem undo;
    // The item remembers the letter U, not a position, and setTitle looks for that letter in the
    // new title.
    undo.setTitleWithMnemonic(QStringLiteral("&Undo"));
    undo.setTitle(QStringLiteral("Undo Typing"));
    EXPECT_EQ(undo.text(), QStringLiteral("&Undo Typing"));
    MenuItem fullScreen;
    fullScreen.setTitleWithMnemonic(QStringLiteral("Enter &Full Screen"));
    fullScreen.setTitle(QStringLiteral("Exit Full Screen"));
    EXPECT_EQ(fullScreen.text(), QStringLiteral("Exit &Full Screen"));
    // "Windowed" has nowhere to put the F, but the item does not forget it: the next title that
    // has one is marked again.
    fullScreen.setTitle(QStringLiteral("Windowed"));
    EXPECT_EQ(fullScreen.text(), QStringLiteral("Windowed")) << "no F: no mnemonic";
    fullScreen.setTitle(QStringLiteral("Enter Full Screen"));
    EXPECT_EQ(fullScreen.text(), QStringLiteral("Enter &Full Screen")) << "the letter is back";

    // A plain title's ampersand is text (a perspective's name, say).
    MenuItem plain;
    // Qt would take a single ampersand for a mnemonic mark, so text() doubles it while the title
    // stays as given.
    plain.setTitle(QStringLiteral("Home & Garden"));
    EXPECT_EQ(plain.text(), QStringLiteral("Home && Garden"));
    EXPECT_TRUE(plain.mnemonic().isNull());
}

TEST(MenuMnemonicTest, DescriptionsMarkMnemonicsOnlyWhenTheySaySo)
{
    // The flag belongs to each item and is not inherited: "Salt & Pepper" sits inside a marked
    // menu, yet its ampersand stays text.
    const QByteArray json = R"([{"title": "&File", "mnemonic": true, "submenu": [
        {"title": "Cu&t", "action": "cut:", "mnemonic": true},
        {"title": "Salt & Pepper", "action": "season:"}]}])";
    Error error;
    auto description = menuDescriptionFromJson(json, &error);
    // Stops the test here with the parser's message, since the description is dereferenced next.
    ASSERT_TRUE(description) << qPrintable(error.debugDescription());
    // The caller owns the menu that buildMenu returns.
    std::unique_ptr<Menu> menu(buildMenu(QString(), *description));
    MenuItem* file = menu->itemAtIndex(0);
    EXPECT_EQ(file->title(), QStringLiteral("File"));
    EXPECT_EQ(file->text(), QStringLiteral("&File"));
    ASSERT_TRUE(file->submenu());
    EXPECT_EQ(file->submenu()->itemAtIndex(0)->text(), QStringLiteral("Cu&t"));
    EXPECT_EQ(file->submenu()->itemAtIndex(1)->text(), QStringLiteral("Salt && Pepper"));
    // The search goes down into submenus: "cut:" lies under File, not in the menu being asked.
    EXPECT_EQ(menu->findItemWithAction(QStringLiteral("cut:"))->title(), QStringLiteral("Cut"));

    // Descriptions made in code follow the same rule as JSON: without withMnemonic(), "A & B" is a
    // plain title.
    const MenuItemDescription code = MenuItemDescription::item(QStringLiteral("Select &All"), QStringLiteral("selectAll:")).withMnemonic();
    std::unique_ptr<Menu> built(buildMenu(QString(), {code, MenuItemDescription::item(QStringLiteral("A & B"), QStringLiteral("ab:"))}));
    EXPECT_EQ(built->itemAtIndex(0)->mnemonic(), QChar('A'));
    EXPECT_EQ(built->itemAtIndex(1)->title(), QStringLiteral("A & B"));
    EXPECT_TRUE(built->itemAtIndex(1)->mnemonic().isNull());
}

} // namespace
