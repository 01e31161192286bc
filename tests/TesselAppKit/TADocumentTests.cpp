// The document's long-operation indicator and window-controller lookups by class.

#include "TesselAppKit/TADocument.h"

#include "PlatformUI/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks two sides of a document: an indicator that appears only once a long operation outlasts a
// delay, and lookups that select window controllers by C++ type. The two empty subclasses exist to
// give those lookups distinct types. The indicator test runs the event loop, because that is where
// the delay passes and where a self-ending operation finishes.
class MainWindowController : public WindowController {};
class PanelController : public WindowController {};

TEST(TADocumentTest, LongOperationShowsAfterTheDelayAndEnds)
{
    // The delay is static, so it applies to all documents; it is set to 0.5 again at the end of
    // the test.
    TADocument::setLongOperationIndicatorDelay(0.05);
    TADocument document;
    document.addWindowController(new MainWindowController);
    document.showWindows();

    // A quick operation shows nothing.
    document.startingLongOperation(QStringLiteral("Opening Velloc document"));
    document.finishedLongOperation();
    // 100 ms is twice the 0.05 s delay, so an indicator still pending from the finished operation
    // would have appeared by now.
    test::runEventLoop(100);
    EXPECT_FALSE(document.isLongOperationIndicatorVisible());

    document.startingLongOperation(QStringLiteral("Importing..."));
    ASSERT_TRUE(test::runUntil([&] { return document.isLongOperationIndicatorVisible(); }));
    document.continuingLongOperation(QStringLiteral("Moving old data to archive"));
    EXPECT_EQ(document.longOperationTitle(), "Moving old data to archive");
    document.finishedLongOperation();
    EXPECT_FALSE(document.isLongOperationIndicatorVisible());
    EXPECT_FALSE(document.isPerformingLongOperation());

    // One that ends by itself is over once the current event is handled.
    document.startingLongOperation(QStringLiteral("Importing Brackle document"), true);
    // No finish call follows: passing true leaves the operation running until the event loop
    // turns.
    EXPECT_TRUE(document.isPerformingLongOperation());
    ASSERT_TRUE(test::runUntil([&] { return !document.isPerformingLongOperation(); }));
    TADocument::setLongOperationIndicatorDelay(0.5);
}

TEST(TADocumentTest, WindowControllersOfClassInWindowOrder)
{
    TADocument document;
    auto* back = new MainWindowController;
    auto* panel = new PanelController;
    auto* front = new MainWindowController;
    auto* hidden = new MainWindowController;
    for (WindowController* wc : QList<WindowController*>{back, panel, front, hidden})
        document.addWindowController(wc);
    // Each window made key comes to the front, which leaves the order front, panel, back. The
    // fourth window is never shown.
    ASSERT_TRUE(test::makeKey(back->window()));
    ASSERT_TRUE(test::makeKey(panel->window()));
    ASSERT_TRUE(test::makeKey(front->window()));
    // The plain lookup keeps the order of adding, and the ordered one goes front to back with the
    // unshown window last. Both skip the panel.
    EXPECT_EQ(document.windowControllersOfClass<MainWindowController>(), (QList<MainWindowController*>{back, front, hidden}));
    EXPECT_EQ(document.orderedWindowControllersOfClass<MainWindowController>(),
              (QList<MainWindowController*>{front, back, hidden}));
    EXPECT_EQ(document.frontWindowControllerOfClass<MainWindowController>(), front);
    // The panel is found although another window lies above it, since only controllers of the
    // requested class are considered.
    EXPECT_EQ(document.frontWindowControllerOfClass<PanelController>(), panel);
}

} // namespace
