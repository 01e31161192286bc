// The alert for a database of a newer version: its texts name the version it
// needs or, when nobody knows it, the features it lacks; its buttons, pressed
// as a person presses them, open the software centre (or the project page
// where there is none) and a mail to support. The links are caught by URL
// handlers: no browser, mail client or software centre is started.

#include "AppTestSupport.h"

#include "App/Application.h"
#include "App/ApplicationIdentity.h"
#include "App/DatabaseErrors.h"
#include "PlatformUI/TestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QUrlQuery>

using namespace apptest;
using platform::Error;

namespace {

class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// The schemes the alert's buttons open, caught. Without the "appstream"
// handler such links go to the platform, which under the offscreen platform
// has no software centre, as on a desktop without one.
class CapabilityAlert : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        savedVersion_ = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("6.1-beta+2"));
        // Lists of names are written in the locale's way: an English one here.
        savedLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        for (const char* scheme : {"appstream", "mailto", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &links, "open");
    }
    void TearDown() override
    {
        for (const char* scheme : {"appstream", "mailto", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QCoreApplication::setApplicationVersion(savedVersion_);
        QLocale::setDefault(savedLocale_);
        AppFixture::TearDown();
    }

    // A database with capability files this version does not know.
    QString newerDatabase(const QStringList& capabilities)
    {
        const QString path = scratch() + QStringLiteral("/Newer.vldb");
        makeDatabase(path);
        const QString directory = VLMPackage::capabilitiesDirectory(path);
        QDir().mkpath(directory);
        for (const QString& name : capabilities) {
            QFile file(directory + QLatin1Char('/') + name + QStringLiteral(".capability"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("1\n");
        }
        return path;
    }

    // Presents the error as the application does and presses `button`.
    void press(const Error& error, const QString& button)
    {
        platform::test::AlertResponder alerts;
        alerts.answerWithButtonTitled(button);
        bool done = false;
        velloc::Application::presentError(error, nullptr, [&](bool) { done = true; });
        ASSERT_TRUE(platform::test::runUntil([&] { return done; }));
        ASSERT_EQ(alerts.count(), 1);
        shown = alerts.presented().first();
    }

    LinkCatcher links;
    platform::test::AlertResponder::Presented shown;

private:
    QString savedVersion_;
    QLocale savedLocale_;
};

TEST_F(CapabilityAlert, TextsNameTheVersionItNeedsOrElseTheFeaturesItLacks)
{
    const Error bare = Error::make(SyncLedgerErrorDomain, SyncLedgerMissingCapabilitiesError, QStringLiteral("missing"));
    const Error withVersion = bare.withUserInfoValue(CapabilityErrorRequiredVersionKey, QStringLiteral("Velloc 5.3"));
    const Error withNames = bare.withUserInfoValue(CapabilityErrorUnrecognizedCapabilitiesKey, QStringList{"time_travel", "mind_reading"});
    const Error withBoth = withNames.withUserInfoValue(CapabilityErrorRequiredVersionKey, QStringLiteral("Velloc 5.3"));
    // The document's error lies beneath the opening's: it is found there too.
    const Error deeper = Error::make(platform::CocoaErrorDomain, 256, QStringLiteral("open failed")).withUnderlyingError(withNames);
    const struct {
        const char* name;
        Error underlying;
        QString minimumVersion;
        QString suggestion;
        QString version;
        QStringList capabilities;
    } cases[] = {
        {"version passed", bare, "Velloc 5.2", "The database you are attempting to open requires Velloc 5.2 or newer.", "Velloc 5.2", {}},
        {"version beneath", withVersion, {}, "The database you are attempting to open requires Velloc 5.3 or newer.", "Velloc 5.3", {}},
        {"features only", withNames, {},
         "The database you are attempting to open uses features this version of Velloc does not have: “mind_reading” and “time_travel”. "
         "Upgrade this copy of Velloc to the latest version to open this file.",
         {}, {"mind_reading", "time_travel"}},
        {"features deeper down", deeper, {},
         "The database you are attempting to open uses features this version of Velloc does not have: “mind_reading” and “time_travel”. "
         "Upgrade this copy of Velloc to the latest version to open this file.",
         {}, {"mind_reading", "time_travel"}},
        {"the version wins", withBoth, {}, "The database you are attempting to open requires Velloc 5.3 or newer.", "Velloc 5.3",
         {"mind_reading", "time_travel"}},
        {"nothing known", bare, {}, "Upgrade this copy of Velloc to the latest version to open this file.", {}, {}},
    };
    for (const auto& c : cases) {
        const Error error = DatabaseErrors::unrecognizedCapabilityErrorForDefaultDocument(false, c.underlying, c.minimumVersion, {});
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Cannot Read Database")) << c.name;
        EXPECT_EQ(error.localizedRecoverySuggestion(), c.suggestion) << c.name;
        EXPECT_EQ(error.userInfoValue(CapabilityErrorRequiredVersionKey).toString(), c.version) << c.name;
        EXPECT_EQ(error.userInfoValue(CapabilityErrorUnrecognizedCapabilitiesKey).toStringList(), c.capabilities) << c.name;
        EXPECT_EQ(error.localizedRecoveryOptions(), (QStringList{"OK", "Contact Support", "Check for Updates"})) << c.name;
        EXPECT_FALSE(error.userInfo().contains(QStringLiteral("databaseMissingCapabilitiesAppStorePath"))) << c.name;
    }

    const Error withPath = DatabaseErrors::unrecognizedCapabilityErrorForDefaultDocument(true, bare, {}, QStringLiteral("/app/velloc"));
    EXPECT_EQ(withPath.userInfoValue(QStringLiteral("databaseMissingCapabilitiesAppStorePath")).toString(), QStringLiteral("/app/velloc"));
    EXPECT_FALSE(withPath.userInfoValue(QStringLiteral("databaseMissingCapabilitiesIsSyncDatabase")).toBool()) << "no sync is configured";
    EXPECT_EQ(withPath.underlyingError()->code(), 800);
    // Each of the three options is answered; there is no fourth.
    for (int option : {0, 1, 2})
        EXPECT_TRUE(withPath.recoveryAttempter()(withPath, option)) << option;
    EXPECT_FALSE(withPath.recoveryAttempter()(withPath, 3));
    QStringList schemes;
    for (const QUrl& url : links.opened)
        schemes.append(url.scheme());
    EXPECT_EQ(schemes, (QStringList{"mailto", "appstream"})) << "Contact Support and Check for Updates open one link each";
    EXPECT_TRUE(QUrlQuery(links.opened.first()).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("Cannot Read Database\r\nUpgrade this copy of Velloc")));
}

TEST_F(CapabilityAlert, ContactSupportWritesToSupportWithTheVersionTheFeaturesAndTheAlertsText)
{
    const QString path = newerDatabase({QStringLiteral("time_travel"), QStringLiteral("share&sync")});
    Error error;
    EXPECT_FALSE(open(path, &error));
    press(error, QStringLiteral("Contact Support"));
    const QString suggestion = QStringLiteral(
        "The database you are attempting to open uses features this version of Velloc does not have: “share&sync” and “time_travel”. "
        "Upgrade this copy of Velloc to the latest version to open this file.");
    EXPECT_EQ(shown.messageText, QStringLiteral("Cannot Read Database"));
    EXPECT_EQ(shown.informativeText, suggestion);
    EXPECT_EQ(shown.buttonTitles, (QStringList{"OK", "Contact Support", "Check for Updates"}));

    ASSERT_EQ(links.opened.size(), 1);
    const QUrl mail = links.opened.first();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), velloc::SupportMailAddress);
    const QUrlQuery query(mail);
    QStringList keys;
    for (const auto& [key, value] : query.queryItems())
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{"subject", "body"})) << "the texts' own & and = split nothing";
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Velloc cannot read a database of a newer version"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("Cannot Read Database\r\n") + suggestion
                  + QStringLiteral("\r\n\r\nVelloc version: 6.1-beta+2\r\nMissing features: share&sync, time_travel"));
    // What the mail client is handed: spaces, line breaks, "+" and "&" of the
    // texts encoded, the address as it is.
    const QByteArray encoded = mail.toEncoded();
    EXPECT_TRUE(encoded.startsWith("mailto:support@velloc.org?subject=")) << encoded.constData();
    for (const char* raw : {" ", "\r", "\n", "+", "&body=Cannot Read Database", "share&sync"})
        EXPECT_FALSE(encoded.contains(raw)) << raw << " in " << encoded.constData();
    EXPECT_TRUE(encoded.contains("6.1-beta%2B2")) << encoded.constData();
    EXPECT_TRUE(encoded.contains("share%26sync")) << encoded.constData();
    EXPECT_TRUE(encoded.contains("%0D%0A")) << encoded.constData();

    // The version, when known, is what the mail names.
    links.opened.clear();
    const Error versioned = DatabaseErrors::unrecognizedCapabilityErrorForDefaultDocument(
        false, Error::make(SyncLedgerErrorDomain, SyncLedgerMissingCapabilitiesError, QStringLiteral("missing")), QStringLiteral("Velloc 7"), {});
    press(versioned, QStringLiteral("Contact Support"));
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_TRUE(QUrlQuery(links.opened.first()).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .endsWith(QStringLiteral("\r\n\r\nVelloc version: 6.1-beta+2\r\nRequired version: Velloc 7")));
}

TEST_F(CapabilityAlert, CheckForUpdatesOpensTheSoftwareCentreOrElseTheProjectPage)
{
    const QString path = newerDatabase({QStringLiteral("time_travel")});
    Error error;
    EXPECT_FALSE(open(path, &error));

    press(error, QStringLiteral("Check for Updates"));
    EXPECT_EQ(links.opened, (QList<QUrl>{QUrl(QStringLiteral("appstream:org.velloc.Velloc"))}));
    EXPECT_EQ(links.opened.first().toString(), QStringLiteral("appstream:") + velloc::ApplicationId);

    links.opened.clear();
    press(error, QStringLiteral("OK"));
    EXPECT_TRUE(links.opened.isEmpty()) << "OK only closes the alert";

    // No software centre takes appstream: links (only the offscreen platform
    // is sure to have none, and no other may be started from a test).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs the offscreen platform";
    QDesktopServices::unsetUrlHandler(QStringLiteral("appstream"));
    press(error, QStringLiteral("Check for Updates"));
    EXPECT_EQ(links.opened, (QList<QUrl>{QUrl(velloc::ProjectPageURL)}));
}

} // namespace

#include "DatabaseErrorsTests.moc"
