// The welcome view: the set-up choices a person sees and presses.

#include "VellocUI/WelcomeView.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(WelcomeView, OffersANewDatabaseAndShowsTheCopyChoiceOnlyWhenThereIsAPreviousVersion)
{
    // Counts calls to the callback passed to the constructor, separately from the signals the
    // spies record.
    int setups = 0;
    WelcomeView view([&] { ++setups; });
    view.show();
    // isVisible() is true only once the window and its parents are shown, so the visibility checks
    // have to follow show().
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.createDatabaseButton()->isVisible());
    EXPECT_TRUE(view.createDatabaseButton()->isEnabled());
    EXPECT_FALSE(view.importPreviousVersionButton()->isVisible());
    EXPECT_TRUE(view.syncSetupButton()->isVisible());
    EXPECT_FALSE(view.syncSetupButton()->isEnabled()) << "shown, disabled, until sync exists";
    view.setCanImportPreviousVersion(true);
    EXPECT_TRUE(view.importPreviousVersionButton()->isVisible());

    QSignalSpy create(&view, &WelcomeView::createDatabaseRequested);
    QSignalSpy copy(&view, &WelcomeView::importPreviousVersionRequested);
    QTest::mouseClick(view.createDatabaseButton(), Qt::LeftButton);
    QTest::mouseClick(view.importPreviousVersionButton(), Qt::LeftButton);
    EXPECT_EQ(create.count(), 1);
    EXPECT_EQ(copy.count(), 1);
    // One call for the create click plus one for the import click gives 2, so both choices run the
    // callback as well as emit their signal.
    EXPECT_EQ(setups, 2);
}

TEST(WelcomeView, WhileBusyNothingCanBeChosenTwiceAndAStatusNoteShows)
{
    WelcomeView view;
    view.setCanImportPreviousVersion(true);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy create(&view, &WelcomeView::createDatabaseRequested);
    view.setBusy(true);
    EXPECT_FALSE(view.createDatabaseButton()->isEnabled());
    EXPECT_FALSE(view.importPreviousVersionButton()->isEnabled());
    // Qt drops mouse clicks on a disabled button, so the spy stays at 0.
    QTest::mouseClick(view.createDatabaseButton(), Qt::LeftButton);
    EXPECT_EQ(create.count(), 0);
    view.setBusy(false);
    // Space presses the focused button from the keyboard. A count of exactly 1 also shows that the
    // click made while busy was not kept and delivered later.
    QTest::keyClick(view.createDatabaseButton(), Qt::Key_Space);
    EXPECT_EQ(create.count(), 1);

    // The label is looked up by object name, so renaming it in the view makes this null and the
    // assertion ends the test before the pointer is used.
    auto* status = view.findChild<QLabel*>(QStringLiteral("WelcomeStatus"));
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->isVisible());
    view.setStatusText(QStringLiteral("A database already exists."));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("A database already exists."));
}

} // namespace
