// Writes the generated part of the seed corpora: a tiny database saved through
// the store (its transaction files, plain and compressed, and its cache), and
// property lists written by platform::PropertyList. scripts/run-fuzzers runs it
// before every run, so the seeds are always in the current formats; its output
// as of a format change is what fuzz/corpus/ holds besides the hand-written
// seeds.
//
//   velloc-fuzz-make-seeds <corpus folder>   (writes <folder>/<target>/gen-*)

#include "FuzzSupport.h"

#include "Platform/PropertyList.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Ends the program with code 1 at the first failure, so callers need no error path after it. An
// error left at its default adds nothing to the message.
[[noreturn]] void stop(const char* what, const platform::Error& error = {})
{
    std::fprintf(stderr, "velloc-fuzz-make-seeds: %s %s\n", what, error ? qPrintable(error.debugDescription()) : "");
    std::exit(1);
}

// Makes the folder if needed and replaces a seed of the same name, so a repeated run refreshes the
// corpus. A short write counts as a failure too, since a cut-off seed would not show the current
// format.
void writeSeed(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        stop("cannot write a seed");
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        stop("cannot read a file of the package");
    return file.readAll();
}

// Pending changes are processed before the transaction is saved. Each call has to leave one
// transaction file behind, as the count at the end of writeDatabase depends on it.
void save(VLMXMLDataStore& store)
{
    platform::Error error;
    store.editingContext()->processPendingChanges();
    if (!store.saveTransaction(&error))
        stop("cannot save", error);
}

// Four saves after the root: objects of every entity the program makes by hand, with dates,
// a note XML cannot carry as text, a database setting (a property list),
// references; then edits, a compressed save, and deletes.
void writeDatabase(const QString& package, const QString& out)
{
    VLMXMLDataStore store;
    platform::Error error;
    if (!store.attachToNewFileAtAbsoluteURL(package, &error))
        stop("cannot create the database", error);
    VLMEditingContext* c = store.editingContext();
    // A fixed time in UTC, so the dates stored in the objects are the same on every run and in
    // every time zone.
    const QDateTime t0(QDate(2026, 5, 30), QTime(9, 30), Qt::UTC);

    auto* work = static_cast<VLMFolder*>(c->insertNewObjectForEntityForName(VLMFolderEntityName));
    work->setName(QStringLiteral("Work"));
    auto* calls = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
    calls->setName(QStringLiteral("Calls"));
    auto* office = static_cast<VLMContext*>(c->insertNewObjectForEntityForName(VLMContextEntityName));
    office->setName(QStringLiteral("Office"));
    // Gives the database a tag with another tag as its parent. It is the child that is deleted
    // later, while Draft still carries it.
    office->setParent(calls);
    VLMProjectInfo* project = VLMProjectInfo::addProjectAtEndOfFolder(work, c);
    project->task()->setName(QStringLiteral("Report"));
    project->setProjectType(VLMProjectTypeSequential);
    VLMTask* draft = VLMTask::createActionInParent(project->task(), c);
    draft->setName(QStringLiteral("Draft"));
    draft->setDateDue(t0.addDays(1));
    draft->setDateToStart(t0.addSecs(-3600));
    draft->setEstimatedMinutes(45);
    draft->setFlagged(true);
    draft->addTags({office, calls});
    // U+0001 is not allowed in XML 1.0 at all, and a parser turns a plain CR LF into LF, so both
    // need more than ordinary text to survive. The last character is outside ASCII.
    draft->setNote(QStringLiteral("Line one\r\nline two \u0001 and \u00e9"));
    VLMTask* inbox = VLMTask::createInboxInEditingContext(c, true);
    inbox->setName(QStringLiteral("Call Ann"));
    inbox->addTags({calls});
    // Mixes the value types a property list can hold: numbers, text, a boolean, a date and bytes,
    // inside a list and a map. The blob is given its length of 3 because it starts with a zero
    // byte, where a C string would end.
    VLMSettingWrapper::settingWrapperForEditingContext(c)->setObjectForKey(
        QVariantMap{{QStringLiteral("columns"), QVariantList{1, QStringLiteral("two"), 3.5, true}},
                    {QStringLiteral("since"), t0},
                    {QStringLiteral("blob"), QByteArray("\x00\x01\x02", 3)}},
        QStringLiteral("FuzzSeedSetting"));
    save(store);

    draft->setDateCompleted(t0.addSecs(7200));
    inbox->setDateDue(QDateTime());
    project->task()->setName(QStringLiteral("Quarterly report"));
    save(store);

    // Only the save of "Send" is compressed. The setting is turned off again straight after it, so
    // the package holds both plain and compressed files.
    store.setCompressesTransactions(true);
    VLMTask* next = VLMTask::createActionInParent(project->task(), c);
    next->setName(QStringLiteral("Send"));
    next->setDatePlanned(t0.addDays(2));
    save(store);
    store.setCompressesTransactions(false);

    if (!c->deleteObject(inbox, &error) || !c->deleteObject(office, &error))
        stop("cannot delete", error);
    save(store);
    // Written after the last save, so the cache seed shows the database with the edits and deletes
    // in it.
    if (!store.writeCache(&error))
        stop("cannot write the cache", error);
    store.documentClosed();

    // Every transaction file alone, and all of them as one input (parents first:
    // the names start with the date of the save).
    const QString transactions = package + QStringLiteral("/transactions");
    QByteArray all;
    int n = 0;
    // Sorting by name numbers the seeds in the order of the saves: the root is gen-save-1, and the
    // compressed save is gen-save-4 with the ending .vltx.gz.
    for (const QString& name : QDir(transactions).entryList(QDir::Files, QDir::Name)) {
        const QByteArray bytes = readAll(transactions + QLatin1Char('/') + name);
        writeSeed(out + QStringLiteral("/transaction_replay"),
                  QStringLiteral("gen-save-%1%2").arg(++n).arg(name.endsWith(QStringLiteral(".gz")) ? QStringLiteral(".vltx.gz") : QStringLiteral(".vltx")),
                  bytes);
        // The separator goes between files only, so five files are joined by four of them. The
        // compressed file is joined as its raw bytes.
        if (!all.isEmpty())
            all += fuzz::transactionSeparator;
        all += bytes;
    }
    // One root from creating the package plus the four save() calls above. Adding or removing a
    // save() means changing this number and its message.
    if (n != 5)
        stop("the database does not hold its root and the four saves");
    writeSeed(out + QStringLiteral("/transaction_replay"), QStringLiteral("gen-package.txt"), all);
    writeSeed(out + QStringLiteral("/snapshot_decode"), QStringLiteral("gen-tiny.vlcache"),
              readAll(package + QStringLiteral("/cache/snapshot.vlcache")));
}

// A database with its root transaction only.
void writeEmptyDatabase(const QString& package, const QString& out)
{
    // Nothing is saved here: creating the package already writes the root, and the cache is made
    // from that alone.
    VLMXMLDataStore store;
    platform::Error error;
    if (!store.attachToNewFileAtAbsoluteURL(package, &error) || !store.writeCache(&error))
        stop("cannot create the empty database", error);
    store.documentClosed();
    writeSeed(out + QStringLiteral("/snapshot_decode"), QStringLiteral("gen-empty.vlcache"),
              readAll(package + QStringLiteral("/cache/snapshot.vlcache")));
}

void writePropertyLists(const QString& out)
{
    const QDateTime date(QDate(2026, 5, 30), QTime(9, 30, 15), Qt::UTC);
    // Values at the edges of their types: 1 << 40 does not fit in 32 bits, 0.1 has no exact binary
    // form, the emoji takes two UTF-16 units, and the array holds an empty list and an empty map.
    const QVariantMap everything{
        {QStringLiteral("string"), QStringLiteral("caf\u00e9 \U0001F600")},
        {QStringLiteral("integer"), qint64(-42)},
        {QStringLiteral("large"), qint64(1) << 40},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("date"), date},
        {QStringLiteral("data"), QByteArray("\x00\xff\x10", 3)},
        {QStringLiteral("array"), QVariantList{1, QStringLiteral("x"), QVariantList{}, QVariantMap{}}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("nested"), QVariantMap{{QStringLiteral("k"), 1}}}}},
    };
    // roots and names go together by index, and the loop below runs to 3, so a new root needs a
    // name and a higher limit. Each root is written in both formats, which makes six seeds, from
    // gen-all-types.xml.plist to gen-empty-dict.bin.plist.
    const QVariant roots[] = {everything, QVariantList{QStringLiteral("a"), 2, date}, QVariantMap{}};
    const char* names[] = {"all-types", "array-root", "empty-dict"};
    for (int i = 0; i < 3; ++i) {
        for (auto format : {platform::PropertyListFormat::XML, platform::PropertyListFormat::Binary}) {
            const auto bytes = platform::PropertyList::write(roots[i], format);
            if (!bytes)
                stop("cannot write a property list");
            const bool xml = format == platform::PropertyListFormat::XML;
            writeSeed(out + QStringLiteral("/property_list_read"),
                      QStringLiteral("gen-%1.%2").arg(QLatin1String(names[i]), xml ? QStringLiteral("xml.plist") : QStringLiteral("bin.plist")),
                      *bytes);
        }
    }

    // Settings as the program keeps them, and another process's later write
    // (one key changed, one removed, one added).
    const QVariantMap settings{
        {QStringLiteral("velloc.store"), QStringLiteral("INFO")},
        {QStringLiteral("QuiescenceTimerDuration"), 2.5},
        {QStringLiteral("ShowWelcome"), QStringLiteral("YES")},
        {QStringLiteral("RecentDatabases"), QVariantList{QStringLiteral("/home/u/Velloc.vldb")}},
        {QStringLiteral("WindowState"), QVariantMap{{QStringLiteral("frame"), QStringLiteral("0 0 800 600")}}},
    };
    // Starting from a copy keeps QuiescenceTimerDuration, RecentDatabases and WindowState equal on
    // both sides, so the two files differ in just the three keys touched here.
    QVariantMap theirs = settings;
    theirs.insert(QStringLiteral("velloc.store"), QStringLiteral("DEBUG"));
    theirs.remove(QStringLiteral("ShowWelcome"));
    theirs.insert(QStringLiteral("FuzzLocalChange"), 7);
    const auto mine = platform::PropertyList::write(settings, platform::PropertyListFormat::XML);
    const auto later = platform::PropertyList::write(theirs, platform::PropertyListFormat::XML);
    const auto binary = platform::PropertyList::write(settings, platform::PropertyListFormat::Binary);
    // All three are checked before any is written, because the last seed joins two of them.
    if (!mine || !later || !binary)
        stop("cannot write the settings");
    const QString defaults = out + QStringLiteral("/user_defaults_load");
    writeSeed(defaults, QStringLiteral("gen-settings.plist"), *mine);
    writeSeed(defaults, QStringLiteral("gen-settings-binary.plist"), *binary);
    // The order matters: the program's own settings come first and the other process's write after
    // the separator.
    writeSeed(defaults, QStringLiteral("gen-settings-then-another-process.txt"), *mine + fuzz::settingsSeparator + *later);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Has to come before any store is made, as it points HOME and the XDG folders at a private
    // folder and creates the QCoreApplication. The working directory stays as it was, so a
    // relative corpus folder still means what the caller typed.
    fuzz::initialize(&argc, &argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        stop("no temporary folder");
    // Each database gets its own package name in the temporary folder, which is removed when main
    // returns. Only the seeds copied to the corpus folder remain.
    writeDatabase(scratch.path() + QStringLiteral("/Tiny.vldb"), out);
    writeEmptyDatabase(scratch.path() + QStringLiteral("/Empty.vldb"), out);
    writePropertyLists(out);
    return 0;
}
