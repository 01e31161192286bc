// Copy as Link and Copy as TaskPaper from the node menu: the text that lands
// on the clipboard, read back as another application would, and when the
// commands are enabled.

#include "NodeMenuTestSupport.h"

#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Pasteboard/VLMObjectLinks.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velloc::test {
namespace {

class CopyAs : public NodeMenuTest {
protected:
    void SetUp() override
    {
        NodeMenuTest::SetUp();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        VLPreference::preferenceForKey(VLMTextExportShouldIncludeTaskPaperMetadataKey, true)->restoreDefaultValue();
        NodeMenuTest::TearDown();
    }
    QString copyFromMenu(std::initializer_list<TDOObject*> objects, const QString& title)
    {
        platform::MenuItem* chosen = item(menuFor(objects), title);
        if (!chosen || !chosen->isEnabled())
            return QStringLiteral("(disabled)");
        chosen->trigger();
        return QGuiApplication::clipboard()->text();
    }
    static QString link(VLMTask* task) { return QStringLiteral("velloc:///task/") + task->persistentIdentifier(); }
};

TEST_F(CopyAs, LinksOnePerLineWithATrailingLineFeedForSeveral)
{
    EXPECT_EQ(copyFromMenu({draft, review, ship}, QStringLiteral("Copy as Link")),
              link(draft) + QLatin1Char('\n') + link(review) + QLatin1Char('\n') + link(ship) + QLatin1Char('\n'));
    EXPECT_EQ(copyFromMenu({review}, QStringLiteral("Copy as Link")), link(review));
    // Each link reads back as the object it names, and no path is in it.
    const QStringList lines = copyFromMenu({draft, launch}, QStringLiteral("Copy as Link")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        std::optional<VLMObjectLink> parsed = VLMParseObjectLink(QUrl(line));
        ASSERT_TRUE(parsed) << line.toStdString();
        EXPECT_TRUE(parsed->databaseIdentifier.isEmpty());
        EXPECT_FALSE(line.contains(QDir::homePath())) << line.toStdString();
    }
    // In the order of the rows.
    EXPECT_EQ(lines, (QStringList{link(launch->task()), link(draft)}));
}

TEST_F(CopyAs, EmptyActionsCannotBeLinkedButCanBeWrittenAsText)
{
    undo.beginUndoGrouping();
    VLMTask* empty = action(QString(), launch->task());
    undo.endUndoGrouping();
    settle();
    display();
    expandAll();
    ASSERT_TRUE(node(empty));
    platform::Menu* menu = menuFor({empty});
    ASSERT_TRUE(item(menu, QStringLiteral("Copy as Link")));
    EXPECT_FALSE(item(menu, QStringLiteral("Copy as Link"))->isEnabled());
    EXPECT_TRUE(item(menu, QStringLiteral("Copy as TaskPaper"))->isEnabled());
    // With a named action beside it, the command is enabled and links every row.
    menu = menuFor({empty, review});
    EXPECT_TRUE(item(menu, QStringLiteral("Copy as Link"))->isEnabled());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    item(menu, QStringLiteral("Copy as Link"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              (link(review) + QLatin1Char('\n') + link(empty) + QLatin1Char('\n')).toStdString());
}

TEST_F(CopyAs, TaskPaperWritesTopRowsOnceWithTheirVisibleChildren)
{
    VLPreference::preferenceForKey(VLMTextExportShouldIncludeTaskPaperMetadataKey, true)->setBoolValue(false);
    // The project and one of its actions: the project once, the action among its children.
    const QString text = copyFromMenu({launch, review}, QStringLiteral("Copy as TaskPaper"));
    EXPECT_EQ(text.count(QStringLiteral("Launch:")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("- Review")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\t\t- Email"))) << text.toStdString();

    // What a collapsed row holds is left out.
    platform::IndexSet announceRow;
    announceRow.insert(row(announce));
    controller_->collapseItemsAtIndexes(announceRow, false);
    display();
    const QString collapsed = copyFromMenu({launch}, QStringLiteral("Copy as TaskPaper"));
    EXPECT_TRUE(collapsed.contains(QStringLiteral("- Announce"))) << collapsed.toStdString();
    EXPECT_FALSE(collapsed.contains(QStringLiteral("Email"))) << collapsed.toStdString();
}

TEST_F(CopyAs, TaskPaperMetadataFollowsThePreference)
{
    VLPreference* metadata = VLPreference::preferenceForKey(VLMTextExportShouldIncludeTaskPaperMetadataKey, true);
    metadata->setBoolValue(true);
    EXPECT_TRUE(copyFromMenu({build}, QStringLiteral("Copy as TaskPaper")).contains(QStringLiteral("@flagged")));
    metadata->setBoolValue(false);
    const QString plain = copyFromMenu({build}, QStringLiteral("Copy as TaskPaper"));
    EXPECT_EQ(plain, QStringLiteral("- Build\n"));
}

} // namespace
} // namespace velloc::test
