// The settings file as platform::UserDefaults reads it at start-up
// ($XDG_CONFIG_HOME/Velloc/UserDefaults.plist, here in the target's private
// folder), then a local change saved, then what another process wrote read
// back and merged (the file watcher's path, through reloadFromDisk). What the
// loader makes of the file is checked against UserDefaults::domainFromData.
//
// The input is the file at start-up, optionally followed by fuzz::settingsSeparator
// and the file another process writes later. A file that reads as a
// dictionary is the persistent domain; one that does not is moved aside, its
// bytes kept, never lost; a save writes what a later read gives back.
#include "FuzzSupport.h"

#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

const QByteArray& separator = fuzz::settingsSeparator;
const QString localKey = QStringLiteral("FuzzLocalChange");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzz::fail("cannot write the settings file of the fixture");
}

// Comparable form of a domain: its XML property list (NaN equals itself there);
// none when the domain holds what a property list cannot.
std::optional<QByteArray> canonical(const QVariantMap& domain)
{
    return platform::PropertyList::write(domain, platform::PropertyListFormat::XML);
}

// What the file holds by the loader's own rules (UserDefaults::domainFromData
// touches no file): the values, or none when the file is damaged.
std::optional<QVariantMap> domainOf(const QByteArray& file)
{
    platform::Error error;
    std::optional<QVariantMap> domain = platform::UserDefaults::domainFromData(file, &error);
    if (!domain && (error.domain() != platform::CocoaErrorDomain || error.code() != platform::PropertyListReadCorruptError))
        fuzz::fail("a damaged settings file is refused with another error than PropertyListReadCorruptError");
    return domain;
}

// Every lookup over every key, as the program's typed settings do.
void readEverything(const platform::UserDefaults& defaults)
{
    const QVariantMap all = defaults.dictionaryRepresentation();
    for (auto it = all.keyBegin(); it != all.keyEnd(); ++it) {
        (void)defaults.objectForKey(*it);
        (void)defaults.boolForKey(*it);
        (void)defaults.integerForKey(*it);
        (void)defaults.doubleForKey(*it);
        (void)defaults.stringForKey(*it);
        (void)defaults.dataForKey(*it);
        (void)defaults.arrayForKey(*it);
        (void)defaults.dictionaryForKey(*it);
    }
}

// Whether some file of the folder still holds `bytes` (a damaged file moved
// aside, or left in place when it could not be).
bool kept(const QString& directory, const QByteArray& bytes)
{
    for (const QFileInfo& info : QDir(directory).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype split = input.indexOf(separator);
    const QByteArray first = split < 0 ? input : input.left(split);
    const std::optional<QByteArray> later =
        split < 0 ? std::nullopt : std::optional<QByteArray>(input.mid(split + separator.size()));

    const QString path = platform::UserDefaults::standardFilePath();
    if (!path.startsWith(fuzz::scratchDirectory()))
        fuzz::fail("the settings file is outside the private folder");
    const QString directory = QFileInfo(path).absolutePath();
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);
    writeFile(path, first);

    {
        platform::UserDefaults defaults(path);
        const std::optional<QVariantMap> expected = domainOf(first);
        fuzz::note(expected ? "the file is read" : "the file is damaged");
        if (expected) {
            const auto got = canonical(defaults.persistentDomain()), want = canonical(*expected);
            if (got != want)
                fuzz::fail("the persistent domain is not what the file holds");
        } else {
            if (!defaults.persistentDomain().isEmpty())
                fuzz::fail("a damaged file gave values");
            if (!first.isEmpty() && !kept(directory, first))
                fuzz::fail("a damaged settings file was not kept");
        }
        defaults.registerDefaults({{QStringLiteral("FuzzRegistered"), 1}, {localKey, false}});
        // Changes are announced to observers: that path runs too.
        platform::ObservationToken token = defaults.addObserver(QString(), [&defaults](const QString& key) {
            (void)defaults.objectForKey(key);
        });
        readEverything(defaults);

        if (!defaults.setObjectForKey(QStringLiteral("changed here"), localKey))
            fuzz::fail("a plain string was refused");
        const bool saved = defaults.synchronize();
        if (saved) {
            const std::optional<QVariant> onDisk = platform::PropertyList::readFile(path);
            if (!onDisk || canonical(onDisk->toMap()) != canonical(defaults.persistentDomain()))
                fuzz::fail("the saved settings file does not read back as the persistent domain");
        }

        if (later) {
            const QVariantMap before = defaults.persistentDomain();
            writeFile(path, *later);
            defaults.reloadFromDisk();
            readEverything(defaults);
            // With nothing pending here, another process's file is taken whole;
            // a damaged one is kept aside and the values stay.
            if (saved) {
                if (const std::optional<QVariantMap> theirs = domainOf(*later)) {
                    if (canonical(defaults.persistentDomain()) != canonical(*theirs))
                        fuzz::fail("another process's settings file was not taken in");
                } else {
                    if (canonical(defaults.persistentDomain()) != canonical(before))
                        fuzz::fail("a damaged file written by another process changed the values");
                    if (!later->isEmpty() && !kept(directory, *later))
                        fuzz::fail("a damaged file written by another process was not kept");
                }
            }
            (void)defaults.synchronize();
        }
    }
    fuzz::drainEvents();
    return 0;
}
