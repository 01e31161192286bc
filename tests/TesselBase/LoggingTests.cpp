/*
 * Checks that loggers and configuration values take their numbers from user defaults and stand up
 * to bad stored ones. The fixture gives each test its own defaults file in a temporary directory
 * and routes Qt messages into a list, so a test can see what was logged and under which category.
 * Loggers and configuration values are built on that private defaults object, so nothing reaches
 * the user's real settings.
 */
#include "Platform/UserDefaults.h"
#include "TesselBase/TBConfigurationValue.h"
#include "TesselBase/TBLogger.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CapturedMessage {
    QtMsgType type;
    QString category;
    QString text;
};
// Points into the running fixture and is null between tests; the handler ignores messages while it
// is null.
QList<CapturedMessage>* captured = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (captured)
        captured->append({type, QString::fromUtf8(context.category ? context.category : ""), text});
}

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        captured = &messages;
        previous = qInstallMessageHandler(capture);
    }
    void TearDown() override
    {
        // The handler is removed before the pointer is cleared and before the fixture's list is
        // destroyed, so it cannot write to a dead list.
        qInstallMessageHandler(previous);
        captured = nullptr;
    }
    // Declared before the defaults because their file path is built from it. Members are destroyed
    // in reverse order, so the defaults object goes while the directory still exists.
    QTemporaryDir dir;
    platform::UserDefaults defaults {dir.filePath(QStringLiteral("defaults.plist"))};
    QList<CapturedMessage> messages;
    QtMessageHandler previous = nullptr;
};

} // namespace

TEST_F(LoggingTest, LoggerLevelFollowsTheUserDefaultOfItsName)
{
    TBLogger logger("QuiescenceDelayedIntegrationLogger", 0, &defaults);
    EXPECT_EQ(logger.level(), 0);
    logger.log(1, "hidden %d", 1);
    EXPECT_TRUE(messages.isEmpty());

    // The logger already exists when this is written, and its next level() must see it. At level
    // 2, messages of level 1 and 2 pass and level 3 is dropped.
    defaults.setIntegerForKey(2, QStringLiteral("QuiescenceDelayedIntegrationLogger"));
    EXPECT_EQ(logger.level(), 2);
    logger.log(1, "quiescence sensor detected that user is now %s", "quiet");
    logger.log(2, "level two");
    logger.log(3, "too detailed");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, QStringLiteral("quiescence sensor detected that user is now quiet"));
    EXPECT_EQ(messages[0].category, QStringLiteral("QuiescenceDelayedIntegrationLogger"));
    EXPECT_EQ(messages[0].type, QtInfoMsg);

    // A stored value that is not a level switches the logger off instead of failing.
    defaults.setObjectForKey(QStringLiteral("loud"), QStringLiteral("QuiescenceDelayedIntegrationLogger"));
    EXPECT_EQ(logger.level(), 0);
    defaults.setIntegerForKey(-4, QStringLiteral("QuiescenceDelayedIntegrationLogger"));
    EXPECT_EQ(logger.level(), 0);
}

TEST_F(LoggingTest, MessagesBelowTheLevelAreNeverBuilt)
{
    TBLogger logger("UndoManagerLifecycleLogger", 0, &defaults);
    int built = 0;
    // Counts how often the message argument is evaluated. TB_LOG has to compare levels first, so a
    // message that is switched off costs no string building.
    auto message = [&] { ++built; return QStringLiteral("UNDO: did open"); };
    TB_LOG(logger, 1, message());
    EXPECT_EQ(built, 0);
    logger.setLevel(1);
    TB_LOG(logger, 1, message());
    EXPECT_EQ(built, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("UNDO: did open"));
    // setLevel() stores the level under the logger's name, so it outlasts this logger object.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("UndoManagerLifecycleLogger")), 1);
}

TEST_F(LoggingTest, DefaultRegisteredByTheOwnerRaisesTheLevel)
{
    defaults.registerDefaults({{QStringLiteral("UndoManagerLifecycleLogger"), 1}});
    TBLogger logger("UndoManagerLifecycleLogger", 0, &defaults);
    EXPECT_EQ(logger.level(), 1);
    // The level 1 comes from the registered default, which wins over the constructor's 0 without
    // being stored.
    EXPECT_FALSE(defaults.hasPersistentValue(QStringLiteral("UndoManagerLifecycleLogger")));
}

TEST_F(LoggingTest, ConfigurationValuesAreClampedAndTolerant)
{
    TBConfigurationValue value("VLIDataDebug", 0, 0, 10, &defaults);
    EXPECT_EQ(value.integerValue(), 0);
    EXPECT_EQ(TBConfigurationValue::configurationValueNamed(QStringLiteral("VLIDataDebug")), &value);

    // The range is 0 to 10 with default 0: 42 is held to 10 and -3 to 0, "5" is parsed, 7.9 loses
    // its fraction, true counts as 1, and "lots" or a list reads as the default.
    const QList<std::pair<QVariant, qint64>> cases = {
        {qint64(3), 3}, {qint64(42), 10}, {qint64(-3), 0}, {QStringLiteral("5"), 5},
        {QStringLiteral("lots"), 0}, {7.9, 7}, {true, 1}, {QVariantList{1}, 0},
    };
    for (const auto& [stored, expected] : cases) {
        defaults.setObjectForKey(stored, QStringLiteral("VLIDataDebug"));
        EXPECT_EQ(value.integerValue(), expected) << stored.toString().toStdString();
    }
    // Clamping happens on writing too: the defaults receive 10, not 99.
    value.setIntegerValue(99);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("VLIDataDebug")), 10);
    value.restoreDefaultValue();
    EXPECT_FALSE(defaults.hasPersistentValue(QStringLiteral("VLIDataDebug")));
    EXPECT_EQ(value.integerValue(), 0);

    // A default outside its own range is held to it.
    TBConfigurationValue odd("VLIRowCacheDebug", 20, 0, 10, &defaults);
    EXPECT_EQ(odd.integerValue(), 10);
}

TEST(ConfigurationValues, AreFoundByNameWhileTheyLive)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("d.plist")));
    {
        TBConfigurationValue value("VLIExpansionDebug", 0, 0, 10, &defaults);
        EXPECT_TRUE(TBConfigurationValue::registeredConfigurationValues().contains(&value));
    }
    // The inner scope has ended, so the destroyed value must have left the registry; a stale entry
    // would give a dangling pointer here.
    EXPECT_EQ(TBConfigurationValue::configurationValueNamed(QStringLiteral("VLIExpansionDebug")), nullptr);
}
