// The back and forward history over a window that only keeps a perspective
// and a selection: one step per event, Back and Forward store the window's
// current state before they move, a changed-only recording before a
// perspective switch, what a restoration provokes is ignored, and each stack
// holds at most 100 states.

#include "App/DocumentWindowNavigationHistory.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using velloc::DocumentWindowNavigationHistory;
using velloc::DocumentWindowNavigationHost;

// A window showing a perspective with a selection in it. Applying a state
// selects, which the real window answers with a recording: so does this one.
class FakeWindow final : public DocumentWindowNavigationHost {
public:
    explicit FakeWindow(DocumentWindowNavigationHistory& history) : history_(history) {}

    QVariantMap navigationState() override
    {
        return {{QStringLiteral("perspective"), perspective}, {QStringLiteral("selection"), selection}};
    }
    void setNavigationState(const QVariantMap& state) override
    {
        ++applied;
        perspective = state.value(QStringLiteral("perspective")).toString();
        selection = state.value(QStringLiteral("selection")).toString();
        history_.updateHistory(*this);
    }
    QString currentEventIdentity() const override { return event; }

    // A person's click: a new event, then the window records.
    void click(const QString& toPerspective, const QString& toSelection = {})
    {
        event = QStringLiteral("click %1").arg(++clicks_);
        perspective = toPerspective;
        selection = toSelection;
        history_.updateHistory(*this);
    }

    QString perspective = QStringLiteral("Inbox");
    QString selection;
    QString event;
    int applied = 0;

private:
    DocumentWindowNavigationHistory& history_;
    int clicks_ = 0;
};

QString placeOf(const QVariantMap& state)
{
    const QString selection = state.value(QStringLiteral("selection")).toString();
    const QString perspective = state.value(QStringLiteral("perspective")).toString();
    return selection.isEmpty() ? perspective : perspective + QLatin1Char('/') + selection;
}

QStringList places(const std::deque<QVariantMap>& stack)
{
    QStringList list;
    for (const QVariantMap& state : stack)
        list << placeOf(state);
    return list;
}

class NavigationHistory : public ::testing::Test {
protected:
    void SetUp() override { history.updateHistory(window); } // the window's first state

    DocumentWindowNavigationHistory history;
    FakeWindow window{history};
};

TEST_F(NavigationHistory, ANewWindowHasItsFirstStateAndNowhereToGo)
{
    EXPECT_EQ(places(history.nodes()), QStringList{"Inbox"});
    EXPECT_FALSE(history.canGoBack());
    EXPECT_FALSE(history.canGoForward());
    history.goBack(window);
    history.goForward(window);
    EXPECT_EQ(window.applied, 0);
    EXPECT_EQ(places(history.nodes()), QStringList{"Inbox"});
}

TEST_F(NavigationHistory, BackAndForwardWalkTheStepsOfSeparateClicks)
{
    window.click("Projects");
    window.click("Tags");
    window.click("Forecast");
    EXPECT_EQ(places(history.nodes()), (QStringList{"Inbox", "Projects", "Tags", "Forecast"}));
    EXPECT_TRUE(history.canGoBack());
    EXPECT_FALSE(history.canGoForward());

    history.goBack(window);
    history.goBack(window);
    EXPECT_EQ(window.perspective, "Projects");
    EXPECT_EQ(places(history.nodes()), (QStringList{"Inbox", "Projects"}));
    // Forward leads to the last state of the forward stack: Tags, then Forecast.
    EXPECT_EQ(places(history.forwardNodes()), (QStringList{"Forecast", "Tags"}));
    EXPECT_TRUE(history.canGoForward());
    // Applying a state made the window record; the history ignored it.
    EXPECT_EQ(window.applied, 2);

    history.goForward(window);
    EXPECT_EQ(window.perspective, "Tags");
    EXPECT_EQ(places(history.forwardNodes()), QStringList{"Forecast"});

    // A new navigation drops the way forward.
    window.click("Review");
    EXPECT_EQ(places(history.nodes()), (QStringList{"Inbox", "Projects", "Tags", "Review"}));
    EXPECT_FALSE(history.canGoForward());
    history.goForward(window);
    EXPECT_EQ(window.perspective, "Review");
}

TEST_F(NavigationHistory, RecordingsWhileOneEventIsHandledLeaveOneStep)
{
    // A click on a tab that also selects in it records twice.
    window.click("Projects");
    window.selection = "Errands";
    history.updateHistory(window);
    EXPECT_EQ(places(history.nodes()), (QStringList{"Inbox", "Projects/Errands"}));

    // Recordings outside any event count as one event as well.
    window.event.clear();
    window.selection = "Home";
    history.updateHistory(window);
    window.selection = "Garden";
    history.updateHistory(window);
    EXPECT_EQ(places(history.nodes()), (QStringList{"Inbox", "Projects/Errands", "Projects/Garden"}));
}

TEST_F(NavigationHistory, MovingStoresTheWindowAsItIsOverTheCurrentStep)
{
    window.click("Projects", "Errands");
    window.click("Tags", "Home");
    history.goBack(window);
    EXPECT_EQ(placeOf(window.navigationState()), "Projects/Errands");

    // A selection made since records nothing (no navigation) ...
    window.selection = "Garden";
    // ... but Forward keeps it, so a later Back comes back to it.
    history.goForward(window);
    EXPECT_EQ(placeOf(window.navigationState()), "Tags/Home");
    history.goBack(window);
    EXPECT_EQ(placeOf(window.navigationState()), "Projects/Garden");

    // The same for Back: the state left is the one Forward brings back.
    window.selection = "Shed";
    history.goForward(window);
    window.selection = "Office";
    history.goBack(window);
    history.goForward(window);
    EXPECT_EQ(placeOf(window.navigationState()), "Tags/Office");
}

TEST_F(NavigationHistory, APerspectiveSwitchRecordsWhatChangedSinceTheLastStep)
{
    window.click("Projects");
    window.click("Tags");
    history.goBack(window);
    ASSERT_TRUE(history.canGoForward());

    // Unchanged: nothing added, the way forward kept.
    history.recordNavigationHistoryIfChanged(window);
    EXPECT_EQ(places(history.nodes()), (QStringList{"Inbox", "Projects"}));
    EXPECT_TRUE(history.canGoForward());

    // A selection made since is kept as a step of its own, and the way forward goes.
    window.selection = "Errands";
    history.recordNavigationHistoryIfChanged(window);
    EXPECT_EQ(places(history.nodes()), (QStringList{"Inbox", "Projects", "Projects/Errands"}));
    EXPECT_FALSE(history.canGoForward());

    // The recording the switch itself makes then adds the new perspective's step.
    window.click("Forecast");
    EXPECT_EQ(places(history.nodes()), (QStringList{"Inbox", "Projects", "Projects/Errands", "Forecast"}));

    // With no step yet it records as a navigation does.
    DocumentWindowNavigationHistory fresh;
    FakeWindow other(fresh);
    fresh.recordNavigationHistoryIfChanged(other);
    EXPECT_EQ(places(fresh.nodes()), QStringList{"Inbox"});
}

TEST_F(NavigationHistory, EachStackKeepsTheLatestHundredStates)
{
    ASSERT_EQ(DocumentWindowNavigationHistory::MaximumNodeCount, 100);
    for (int i = 1; i <= 150; ++i)
        window.click("Projects", QString::number(i));
    ASSERT_EQ(history.nodes().size(), 100u);
    EXPECT_EQ(placeOf(history.nodes().front()), "Projects/51");
    EXPECT_EQ(placeOf(history.nodes().back()), "Projects/150");

    int backs = 0;
    while (history.canGoBack()) {
        history.goBack(window);
        ++backs;
    }
    EXPECT_EQ(backs, 99);
    EXPECT_EQ(window.selection, "51");
    EXPECT_EQ(history.forwardNodes().size(), 99u);
    EXPECT_EQ(placeOf(history.forwardNodes().front()), "Projects/150");

    // The changed-only recording is held to the same bound.
    for (int i = 0; i < 120; ++i) {
        window.selection = QStringLiteral("again %1").arg(i);
        history.recordNavigationHistoryIfChanged(window);
    }
    EXPECT_EQ(history.nodes().size(), 100u);
    EXPECT_EQ(placeOf(history.nodes().back()), "Projects/again 119");
}

} // namespace
