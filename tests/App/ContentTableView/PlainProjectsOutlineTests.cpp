// The database window's plain Projects outline: a row already on screen
// follows its object's rename before the next display, without a reload, and
// the window's own frame (its update request, which paints only what is
// dirty) paints what an edit changed.

#include "OutlineControllerTestSupport.h"

#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <set>

namespace velloc::test {
namespace {

// The widgets the paints since the last clear() reached.
class PaintedWidgets : public QObject {
public:
    PaintedWidgets() { qApp->installEventFilter(this); }
    ~PaintedWidgets() override { qApp->removeEventFilter(this); }
    void clear() { painted_.clear(); }
    bool painted(const QWidget* widget) const { return widget && painted_.count(widget) > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            painted_.insert(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::set<const QWidget*> painted_;
};

TEST_F(OutlineControllerTest, ShownCellsFollowRenamesBeforeTheNextDisplay)
{
    display();
    ASSERT_EQ(cellTitles(), rowNames());
    const int reloads = controller_->reloads;
    struct Rename {
        VLMTask* task;
        const char* name;
    };
    // An action, a group with actions below it, an action nested two levels down.
    for (const Rename& r : {Rename{taxes, "Tax return"}, Rename{ship, "Ship it"}, Rename{email, "Email the list"}}) {
        SCOPED_TRACE(r.name);
        step([&] { r.task->setName(QString::fromUtf8(r.name)); });
        display();
        EXPECT_EQ(cellTitles(), rowNames());
        const auto titles = cellTitles();
        EXPECT_NE(std::find(titles.begin(), titles.end(), std::string(r.name)), titles.end()) << "the renamed row shows its new name";
    }
    EXPECT_EQ(controller_->reloads, reloads) << "no reload";
}

TEST_F(OutlineControllerTest, TheWindowsFrameAfterAnEditPaintsTheRowsItChanged)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    PaintedWidgets painted;
    // What the event loop does before the next frame, then the frame itself.
    auto frame = [&] {
        painted.clear();
        platform::RunLoop::performDisplayIfNeededBlocks();
        outline_->finishAnimations();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(window_.get(), QEvent::UpdateRequest);
    };
    auto cellAt = [&](int r) {
        platform::TableRowView* rowView = outline_->rowViewAtRow(r, false);
        return rowView ? qobject_cast<VLIPlainTitleTableCellView*>(rowView->cellView()) : nullptr;
    };
    QCoreApplication::processEvents();
    frame();
    const int count = outline_->numberOfRows();
    const int at = row(taxes);
    ASSERT_GE(at, 0);
    BKTreeNode* below = VLIOutlineView::nodeForItem(outline_->itemAtRow(at + 1));

    // A rename repaints the title, which shows the new name.
    step([&] { taxes->setName(QStringLiteral("File the taxes")); });
    frame();
    ASSERT_NE(cellAt(at), nullptr);
    EXPECT_EQ(cellAt(at)->title(), QStringLiteral("File the taxes"));
    EXPECT_TRUE(painted.painted(cellAt(at)->titleField())) << "the renamed title was not painted";

    // Completed under the remaining filter, the row goes: the one below takes
    // its place, shown and painted there, and so do the rows after it.
    step([&] { taxes->complete(); });
    frame();
    EXPECT_EQ(outline_->numberOfRows(), count - 1);
    EXPECT_EQ(row(taxes), -1);
    EXPECT_EQ(outline_->rowForItem(below), at);
    EXPECT_EQ(rows(), treeRows());
    EXPECT_EQ(cellTitles(), rowNames());
    for (int r = at; r < outline_->numberOfRows(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(painted.painted(outline_->rowViewAtRow(r, false))) << "a row that moved up was not painted";
    }

    // Taken back, it is in its place again, painted, and the row below moves down.
    step([&] { taxes->setDateCompleted(QDateTime()); });
    frame();
    EXPECT_EQ(outline_->numberOfRows(), count);
    EXPECT_EQ(row(taxes), at);
    EXPECT_EQ(outline_->rowForItem(below), at + 1);
    EXPECT_EQ(cellTitles(), rowNames());
    EXPECT_TRUE(painted.painted(outline_->rowViewAtRow(at, false)));
    EXPECT_TRUE(painted.painted(outline_->rowViewAtRow(at + 1, false)));
    EXPECT_EQ(controller_->reloads, 0) << "row updates, never a reload";
}

} // namespace
} // namespace velloc::test
