#include "PlatformUI/DisplayHook.h"

#include "Platform/RunLoop.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Records each paint with the model state it saw.
class RecordingWidget : public QWidget {
public:
    explicit RecordingWidget(QStringList& log, const int& state) : log_(log), state_(state) { resize(80, 40); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        log_ << QStringLiteral("paint %1").arg(state_);
        QPainter(this).fillRect(rect(), Qt::white);
    }

private:
    QStringList& log_;
    const int& state_;
};

struct Trigger {
    const char* name;
    bool showFirst;
    // Whether the block is queued before the trigger fires or right after it.
    bool queueBeforeFiring;
    std::function<void(QWidget&)> fire;
};

void PrintTo(const Trigger& trigger, std::ostream* os) { *os << trigger.name; }

} // namespace

class DisplayHookTest : public ::testing::TestWithParam<Trigger> {
protected:
    void SetUp() override
    {
        installDisplayHook();
        installDisplayHook(); // idempotent
        ASSERT_TRUE(isDisplayHookInstalled());
    }
};

// The queue's own next-turn fallback also runs the block before a paint that
// comes later, so the cases that test the hook itself leave it no chance:
// repaint() paints at once, and "updateDelivered" hands Qt's posted update
// request to the widget before the loop turns. "update" and "show" check that
// the order holds on the ordinary road as well.
TEST_P(DisplayHookTest, BlockQueuedBeforeAPaintRunsBeforeThePaintSeesTheState)
{
    const Trigger& trigger = GetParam();
    QStringList log;
    int state = 0;
    auto widget = std::make_unique<RecordingWidget>(log, state);
    if (trigger.showFirst) {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        ASSERT_TRUE(RunLoop::runUntil([&] { return widget->paints > 0; }, 2000));
        log.clear();
    }
    const int paintsBefore = widget->paints;

    auto queue = [&] {
        RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] {
            state = 1;
            log << QStringLiteral("block");
        });
    };
    if (trigger.queueBeforeFiring)
        queue();
    trigger.fire(*widget);
    if (!trigger.queueBeforeFiring)
        queue();
    ASSERT_TRUE(RunLoop::runUntil([&] { return widget->paints > paintsBefore; }, 2000));
    RunLoop::runFor(5);

    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("block"));
    EXPECT_EQ(log.count(QStringLiteral("block")), 1);
    EXPECT_EQ(log.at(1), QStringLiteral("paint 1"));
    EXPECT_FALSE(RunLoop::hasPendingDisplayBlocks());
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, DisplayHookTest,
    ::testing::Values(
        Trigger{"repaint", true, true, [](QWidget& w) { w.repaint(); }},
        Trigger{"update", true, false, [](QWidget& w) { w.update(); }},
        Trigger{"updateDelivered", true, true, [](QWidget& w) {
                    w.update();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                }},
        Trigger{"show", false, false, [](QWidget& w) { w.show(); }}),
    [](const ::testing::TestParamInfo<Trigger>& info) { return std::string(info.param.name); });

TEST(DisplayHook, BlockThatPaintsDoesNotFlushTheRestFromInsideThePaint)
{
    installDisplayHook();
    QStringList log;
    int state = 0;
    RecordingWidget widget(log, state);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_TRUE(RunLoop::runUntil([&] { return widget.paints > 0; }, 2000));
    log.clear();

    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] {
        log << QStringLiteral("first");
        widget.repaint();
        log << QStringLiteral("first done");
    });
    RunLoop::beforeAnyDisplayIfNeededPerformBlock([&] {
        state = 2;
        log << QStringLiteral("second");
    });
    RunLoop::performDisplayIfNeededBlocks();
    EXPECT_EQ(log, (QStringList{"first", "paint 0", "first done", "second"}));
}
