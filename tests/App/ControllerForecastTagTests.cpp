// The Controller's Forecast tag toggle (titles, adding to those lacking it,
// removing from all, within the caller's undo group) and its interface
// sounds (played only when the desktop's event sounds are on and the sound
// exists).

#include "AppTestSupport.h"
#include "../VellocModel/FetchingTestSupport.h"

#include "App/Controller.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QFile>

namespace {

using velloc::Controller;

class ControllerForecastTag : public ::testing::Test, public fetchtest::Database {
protected:
    void SetUp() override
    {
        undo.beginUndoGrouping();
        context.setBlessedTag(phone);
        undo.endUndoGrouping();
        settle();
        undo.removeAllActions();
    }
    // One undo group around the toggle, as the menu and the commands open.
    void toggle(const std::vector<VLMTask*>& tasks)
    {
        undo.beginUndoGrouping();
        Controller::toggleBlessedTagOnTasks(tasks);
        undo.endUndoGrouping();
        settle();
    }
};

TEST_F(ControllerForecastTag, BlessedTagIsTheDatabasesOwn)
{
    EXPECT_EQ(Controller::blessedTagForEditingContext(&context), phone);
    EXPECT_EQ(Controller::blessedTagForEditingContext(nullptr), nullptr);
    context.setBlessedTag(nullptr);
    EXPECT_EQ(Controller::blessedTagForEditingContext(&context), nullptr);
    // Without a Forecast tag the command offers to apply and does nothing.
    EXPECT_EQ(Controller::toggleBlessedTagMenuItemTitleForTasks({draft}), QStringLiteral("Apply Forecast Tag"));
    toggle({review});
    EXPECT_TRUE(review->tags().isEmpty());
}

TEST_F(ControllerForecastTag, MixedSelectionAppliesToTheOthersOnlyAndAllRemoves)
{
    // Draft has the tag, Review has not.
    EXPECT_TRUE(Controller::shouldAddTag(phone, {draft, review}));
    EXPECT_FALSE(Controller::shouldAddTag(phone, {draft}));
    EXPECT_FALSE(Controller::shouldAddTag(phone, {}));
    EXPECT_EQ(Controller::toggleBlessedTagMenuItemTitleForTasks({}), QStringLiteral("Apply Forecast Tag"));
    EXPECT_EQ(Controller::toggleBlessedTagMenuItemTitleForTasks({draft, review}), QStringLiteral("Apply Forecast Tag"));
    EXPECT_EQ(Controller::toggleBlessedTagMenuItemTitleForTasks({draft}), QStringLiteral("Remove Forecast Tag"));

    undo.beginUndoGrouping();
    review->addTags({errands});
    undo.endUndoGrouping();
    settle();
    undo.removeAllActions();
    toggle({draft, review});
    EXPECT_EQ(draft->orderedTags(), (std::vector<VLMContext*>{phone}));
    EXPECT_EQ(review->orderedTags(), (std::vector<VLMContext*>{errands, phone}));
    EXPECT_EQ(Controller::toggleBlessedTagMenuItemTitleForTasks({draft, review}), QStringLiteral("Remove Forecast Tag"));

    toggle({draft, review});
    EXPECT_TRUE(draft->tags().isEmpty());
    EXPECT_EQ(review->orderedTags(), (std::vector<VLMContext*>{errands}));
    // Each toggle was one step of the caller's group.
    undo.undo();
    settle();
    EXPECT_TRUE(draft->tags().contains(phone));
    EXPECT_TRUE(review->tags().contains(phone));
    undo.undo();
    settle();
    EXPECT_EQ(review->orderedTags(), (std::vector<VLMContext*>{errands}));
    EXPECT_EQ(draft->orderedTags(), (std::vector<VLMContext*>{phone}));
}

TEST_F(ControllerForecastTag, ToggleTagUsesTheForecastTagOfTheTagsDatabase)
{
    // Whatever tag is passed, the database's Forecast tag is the one toggled.
    undo.beginUndoGrouping();
    Controller::toggleTag(waiting, {review});
    undo.endUndoGrouping();
    settle();
    EXPECT_EQ(review->orderedTags(), (std::vector<VLMContext*>{phone}));
    EXPECT_FALSE(review->tags().contains(waiting));
}

class ControllerSounds : public apptest::IsolatedTest {
protected:
    void SetUp() override
    {
        Controller::setUISoundPlayerForTesting([this](const QString& file) { played.append(file); });
        sounds = QDir::homePath() + QStringLiteral("/data/sounds/freedesktop/stereo");
        ASSERT_TRUE(QDir().mkpath(sounds));
        QFile file(sounds + QStringLiteral("/message.oga"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("OggS");
    }
    void TearDown() override
    {
        Controller::setUISoundPlayerForTesting({});
        Controller::setUIAudioEnabledReaderForTesting({});
        VLPreference::preferenceForKey(key, QString())->restoreDefaultValue();
    }
    void enable(std::optional<bool> on)
    {
        Controller::setUIAudioEnabledReaderForTesting([on] { return on; });
    }
    const QString key = QStringLiteral("TestUISound");
    QString sounds;
    QStringList played;
};

TEST_F(ControllerSounds, PlaysTheThemeSoundOnlyWhenTheDesktopAllowsIt)
{
    VLPreference* preference = VLPreference::preferenceForKey(key, QString());
    preference->setStringValue(QStringLiteral("message"));
    enable(true);
    EXPECT_TRUE(Controller::uiAudioEnabled());
    Controller::playUISoundFromPreferenceKey(key);
    EXPECT_EQ(played, QStringList{sounds + QStringLiteral("/message.oga")});

    // Off, or a desktop whose setting cannot be read: silent.
    played.clear();
    enable(false);
    Controller::playUISoundFromPreferenceKey(key);
    enable(std::nullopt);
    EXPECT_FALSE(Controller::uiAudioEnabled());
    Controller::playUISoundFromPreferenceKey(key);
    EXPECT_TRUE(played.isEmpty());
}

TEST_F(ControllerSounds, EmptyMissingOrUnsafeNamesPlayNothing)
{
    enable(true);
    VLPreference* preference = VLPreference::preferenceForKey(key, QString());
    for (const QString& name : {QString(), QStringLiteral("no-such-sound"), QStringLiteral("../stereo/message"),
                                QStringLiteral("stereo/message"), QStringLiteral("/nonexistent/file.oga")}) {
        preference->setStringValue(name);
        Controller::playUISoundFromPreferenceKey(key);
        EXPECT_TRUE(played.isEmpty()) << name.toStdString();
    }
    EXPECT_TRUE(Controller::soundFileForName(QStringLiteral("../freedesktop/stereo/message")).isEmpty());
    // An absolute path to a sound file is taken as it is.
    preference->setStringValue(sounds + QStringLiteral("/message.oga"));
    Controller::playUISoundFromPreferenceKey(key);
    EXPECT_EQ(played.size(), 1);
}

} // namespace
