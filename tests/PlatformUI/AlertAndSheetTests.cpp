// Alerts answer by button position; sheets attach to a window one at a time.

#include "Printers.h"
#include "PlatformUI/Alert.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/TestSupport.h"
#include "PlatformUI/Window.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Gives each case its own window, already shown as key, because the sheets tested here need one to
// attach to. The window belongs to the fixture and is deleted after the case.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new Window;
        window->resize(500, 400);
        // A fatal failure here makes GoogleTest skip the test body, so no case runs against a
        // window that never became key; TearDown still runs and deletes it.
        ASSERT_TRUE(test::makeKey(window));
    }
    void TearDown() override
    {
        delete window;
        test::runEventLoop();
    }
    Window* window = nullptr;
};

// Shows a three-button alert as a sheet and answers it with `answer`; returns
// the completion's response.
int answerSheet(Window* window, const std::function<void(Alert&)>& answer, QStringList titles = {"Save", "Cancel", "Don’t Save"})
{
    Alert alert;
    alert.setMessageText(QStringLiteral("Do you want to save?"));
    for (const QString& t : titles)
        alert.addButtonWithTitle(t);
    // -1 means "no answer yet". Button responses start at 1000, so the wait below cannot mistake a
    // real answer for it.
    int response = -1;
    alert.beginSheetModalForWindow(window, [&](int r) { response = r; });
    EXPECT_TRUE(test::runUntil([&] { return alert.isShown(); }));
    EXPECT_EQ(window->attachedSheet(), alert.window());
    answer(alert);
    // The result of this wait is ignored on purpose of the return value: if no answer comes, -1
    // goes back to the caller and fails its comparison there.
    test::runUntil([&] { return response != -1; }, 1000);
    // The sheet must be gone by the time the response is in, because callers reuse the same window
    // in a loop and a sheet begun while another is attached would have to wait.
    EXPECT_FALSE(window->hasAttachedSheet());
    return response;
}

TEST_F(SheetTest, ButtonsAnswerByPosition)
{
    for (int i = 0; i < 3; ++i) {
        // Relies on the default titles, so i = 2 clicks "Don’t Save" and must give
        // AlertFirstButtonReturn + 2, which is 1002.
        const int response = answerSheet(window, [i](Alert& alert) {
            QTest::mouseClick(alert.buttons().at(i), Qt::LeftButton);
        });
        EXPECT_EQ(response, AlertFirstButtonReturn + i);
    }
    EXPECT_EQ(AlertSecondButtonReturn, 1001);
    EXPECT_EQ(AlertThirdButtonReturn, 1002);
}

TEST_F(SheetTest, ReturnEscapeAndCommandDAnswerTheirButtons)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    // No key equivalent is set by hand here. The expected answers follow from the position of the
    // first button and from the titles "Cancel" and "Don’t Save" of the other two.
    const QList<Case> cases = {
        {Qt::Key_Return, Qt::NoModifier, AlertFirstButtonReturn},
        {Qt::Key_Enter, Qt::KeypadModifier, AlertFirstButtonReturn},
        {Qt::Key_Escape, Qt::NoModifier, AlertSecondButtonReturn}, // "Cancel"
        {Qt::Key_D, Qt::ControlModifier, AlertThirdButtonReturn},  // Command-D is "Don't Save"
    };
    for (const Case& c : cases) {
        const int response = answerSheet(window, [&](Alert& alert) {
            // The key goes to the alert's window rather than to a button, so the window has to
            // find the matching button itself.
            QTest::keyClick(alert.window(), c.key, c.modifiers);
        });
        EXPECT_EQ(response, c.expected) << c.key;
    }
}

TEST_F(SheetTest, ReturnPressesNothingOnceItsKeyEquivalentIsTaken)
{
    Alert alert;
    alert.addButtonWithTitle(QStringLiteral("Try Again"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    // Strips the equivalents that the alert assigned by itself; otherwise Return would press the
    // first button, as in the case above.
    for (AlertButton* b : alert.buttons()) {
        b->setKeyEquivalent({});
        b->setKeyEquivalentModifierMask(0);
    }
    // Has to follow the loop, which would clear it again.
    alert.buttons().at(1)->setKeyEquivalent(QString(QChar(EscapeCharacter)));
    int response = -1;
    alert.beginSheetModalForWindow(window, [&](int r) { response = r; });
    ASSERT_TRUE(test::runUntil([&] { return alert.isShown(); }));
    QTest::keyClick(alert.window(), Qt::Key_Return);
    // Gives a wrong answer time to arrive; without this, -1 could just mean that the completion
    // had not run yet.
    test::runEventLoop(20);
    EXPECT_EQ(response, -1);
    EXPECT_TRUE(alert.isShown());
    // Shows that key presses do reach the alert, so the silence after Return was not a lost event.
    QTest::keyClick(alert.window(), Qt::Key_Escape);
    ASSERT_TRUE(test::runUntil([&] { return response != -1; }));
    EXPECT_EQ(response, AlertSecondButtonReturn);
}

TEST_F(SheetTest, SheetsQueueAndCompleteWithTheirCodes)
{
    QDialog first, second;
    QList<std::pair<QString, int>> ended;
    int beganNotices = 0;
    ObservationToken began = NotificationCenter::defaultCenter().addObserver(
        WindowWillBeginSheetNotification, window, [&](const Notification&) { ++beganNotices; });
    window->beginSheet(&first, [&](int code) { ended.append({"first", code}); });
    window->beginSheet(&second, [&](int code) { ended.append({"second", code}); });
    // No event loop turn lies between beginSheet and these checks: the first sheet is up when the
    // call returns, while the second stays hidden in the queue.
    EXPECT_EQ(window->attachedSheet(), &first);
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(first.windowModality(), Qt::WindowModal);

    // Ending a sheet runs its completion with the given code and brings up the next one, all
    // before endSheet returns.
    window->endSheet(&first, 42);
    EXPECT_EQ(ended, (QList<std::pair<QString, int>>{{"first", 42}}));
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(window->attachedSheet(), &second);
    EXPECT_TRUE(second.isVisible());

    // A dialog that finishes by itself ends its sheet with OK or Cancel.
    second.accept();
    ASSERT_EQ(ended.size(), 2);
    EXPECT_EQ(ended.at(1), std::make_pair(QString("second"), int(ModalResponseOK)));
    EXPECT_FALSE(window->hasAttachedSheet());
    // One notice for each sheet, so the queued one is announced as well.
    EXPECT_EQ(beganNotices, 2);
}

TEST_F(SheetTest, ClosingTheWindowEndsItsSheets)
{
    QDialog sheet;
    int code = 0;
    window->beginSheet(&sheet, [&](int c) { code = c; });
    // Nobody calls endSheet here; close() itself must run the completion, with the abort code,
    // before it returns.
    window->close();
    EXPECT_EQ(code, ModalResponseAbort);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(AlertTest, SuppressionAccessoryAndErrorAlerts)
{
    // Must be set up before runModal, which blocks until the responder has answered the alert.
    test::AlertResponder responder;
    // Ticks the checkbox while the alert is still up, which is what isSuppressed() reports after
    // the run.
    responder.beforeAnswer([](Alert& alert) { alert.suppressionButton()->setChecked(true); });
    responder.answerWithButtonTitled(QStringLiteral("Retry"));

    Alert alert;
    alert.setMessageText(QStringLiteral("Sync failed"));
    alert.setInformativeText(QStringLiteral("The server did not answer."));
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.addButtonWithTitle(QStringLiteral("Retry"));
    alert.setShowsSuppressionButton(true);
    alert.setAccessoryView(new QLineEdit);
    EXPECT_EQ(alert.runModal(), AlertSecondButtonReturn);
    EXPECT_TRUE(alert.isSuppressed());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(alert.accessoryView()));
    ASSERT_EQ(responder.count(), 1);
    EXPECT_EQ(responder.presented().at(0).buttonTitles, (QStringList{"OK", "Retry"}));
    EXPECT_TRUE(responder.presented().at(0).showsSuppressionButton);

    // An alert from an error: description, suggestion, recovery options (else OK).
    const Error error = Error::make(VellocErrorDomain, 1, QStringLiteral("Cannot open file."), QStringLiteral("Try again later."))
                            .withRecovery({QStringLiteral("Retry"), QStringLiteral("Cancel")}, [](const Error&, int) { return true; });
    std::unique_ptr<Alert> fromError(Alert::alertWithError(error));
    EXPECT_EQ(fromError->messageText(), "Cannot open file.");
    EXPECT_EQ(fromError->informativeText(), "Try again later.");
    ASSERT_EQ(fromError->buttons().size(), 2);
    // Recovery options become buttons in their given order, and the second one, "Cancel", gets
    // Escape.
    EXPECT_EQ(fromError->buttons().at(1)->keyEquivalent(), QString(QChar(EscapeCharacter)));
    std::unique_ptr<Alert> plain(Alert::alertWithError(Error::make(VellocErrorDomain, 2, QStringLiteral("Oops"))));
    // This error has no recovery options. The window is requested before the buttons are counted,
    // and by then a single OK button is there.
    plain->window();
    ASSERT_EQ(plain->buttons().size(), 1);
    EXPECT_EQ(plain->buttons().at(0)->title(), "OK");
}

} // namespace
