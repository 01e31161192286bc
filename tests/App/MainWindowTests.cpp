/*
 * Shows the main window, checks it and closes it, then delivers deferred deletions, because the
 * tracked pointer turns null only when the window object is destroyed.
 */
#include "App/ApplicationMain.h"

#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

TEST(MainWindow, ShowsTitledWindowAndGoesAwayWhenClosed)
{
    QPointer<QMainWindow> window = velloc::createMainWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velloc"));
    EXPECT_TRUE(window->isVisible());
    window->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
