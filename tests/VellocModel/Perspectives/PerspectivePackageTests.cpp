// Perspective packages: an export read back by an import gives the same
// settings under a new identifier; the package appears whole or not at all;
// a hostile package (too large, names that are paths, links) is refused with
// a clear error, and nothing is read or written outside it.
#include "PerspectiveTestSupport.h"

#include "Platform/PropertyList.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace perspectivetest;

namespace {

// Every entry below `path` (hidden ones and links included), relative.
QStringList listing(const QString& path)
{
    QStringList out;
    // Hidden and System have to be in the filter: without them a dot-named leftover, a dangling
    // link or a FIFO would be missing, and a before-and-after comparison would not see it. Links
    // are listed but not walked into.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(path).relativeFilePath(it.next());
    // The iterator's order is up to the file system. Callers compare listings with EXPECT_EQ, so
    // the order has to be fixed here.
    out.sort();
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A complete description that imports as it stands, with single entries replaced by values. For
// example info({{"version", 2}}) keeps the type, identifier, name and settings and changes the
// version alone. The defaults name no icon file.
QByteArray info(const QVariantMap& values)
{
    QVariantMap m{{QStringLiteral("type"), VLMPerspectiveMetadataFileType},
                  {QStringLiteral("version"), 1},
                  {QStringLiteral("identifier"), QStringLiteral("abcdefghijk")},
                  {QStringLiteral("name"), QStringLiteral("Imported")},
                  {QStringLiteral("settings"), QVariantMap{{VLMPerspectiveSearchFilterKey, QStringLiteral("milk")}}}};
    // An invalid QVariant stands for "leave this key out". Both branches are cast to void because
    // insert returns an iterator and remove a count, which the conditional operator could not
    // bring to one type.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        it.value().isValid() ? (void)m.insert(it.key(), it.value()) : (void)m.remove(it.key());
    return *platform::PropertyList::write(m, platform::PropertyListFormat::XML);
}

} // namespace

TEST(PerspectivePackages, AnExportImportsAsTheSamePerspectiveWithANewIdentifier)
{
    Database db;
    QTemporaryDir dir;
    VLMPerspective* p = nullptr;
    const QVariantMap rules{{QStringLiteral("all"), QVariantList{QVariantMap{{QStringLiteral("availability"), QStringLiteral("available")}},
                                                                 QVariantMap{{QStringLiteral("color"), QStringLiteral("red")}}}}};
    db.step([&] {
        p = db.perspective(QStringLiteral("Errands: the weekly run"), {{VLMPerspectiveRulesKey, rules}});
        p->setPerspectiveMode(VLMPerspectiveModeActions);
        p->setArchivedTintColor(QStringLiteral("1 0.5 0 1"));
        p->setKeyComboDictionary({{VLMPerspectiveStateKeyComboCode, 18}});
        // The bytes start with the PNG signature because an import judges an icon by its content.
        // The assertion sits in a lambda: a failure ends the lambda, not the test.
        ASSERT_TRUE(p->setIconAttachmentData(QByteArray("\x89PNG\r\n\x1a\n-icon-bytes"), QStringLiteral("cart.png")));
    });
    EXPECT_EQ(p->preferredFilename(), QStringLiteral("Errands: the weekly run.velloc-perspective"));
    const QString target = dir.filePath(p->preferredFilename());
    platform::Error error;
    ASSERT_TRUE(p->writeFileWrapperToFileURL(target, &error)) << error.debugDescription().toStdString();
    // The temporary folder is listed, not the package, so that a work directory left beside the
    // package would show too. The icon was attached as cart.png but is written as Icon.png; the
    // iconAttachment comparison below covers its name as well as its bytes.
    EXPECT_EQ(listing(dir.path()), (QStringList{p->preferredFilename(), p->preferredFilename() + QStringLiteral("/Icon.png"),
                                                p->preferredFilename() + QStringLiteral("/Info.plist")}))
        << "the package and nothing else: no temporary directory left";

    // Imported through the controller into another database.
    Database other;
    VLMPerspectivesController controller(&other.context);
    // The import runs inside one undo group, so the single undo() below takes back all of it:
    // object, settings and icon together.
    other.undo.beginUndoGrouping();
    VLMPerspective* imported = controller.importPerspectiveAtURL(QUrl::fromLocalFile(target).toString(), &error);
    other.undo.endUndoGrouping();
    other.settle();
    ASSERT_TRUE(imported) << error.debugDescription().toStdString();
    EXPECT_NE(imported->identifier(), p->identifier());
    EXPECT_EQ(imported->name(), p->name());
    EXPECT_EQ(imported->settings(), p->settings()) << "rules (unknown ones too), mode, tint, shortcut and icon";
    EXPECT_EQ(imported->iconAttachment(), p->iconAttachment());
    EXPECT_TRUE(controller.perspectiveForIdentifier(imported->identifier()));
    EXPECT_EQ(other.undo.undoActionName(), QStringLiteral("Import Perspective"));
    other.undo.undo();
    // The pointer is still read after the undo, so undoing the creation has to mark the object
    // deleted and keep its memory valid for as long as this test uses it.
    EXPECT_TRUE(imported->isDeleted());

    // Exporting over something that is there already is refused and changes nothing.
    const QStringList before = listing(dir.path());
    EXPECT_FALSE(p->writeFileWrapperToFileURL(target, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPerspectiveExportFailed));
    EXPECT_FALSE(error.localizedFailureReason().isEmpty());
    EXPECT_EQ(listing(dir.path()), before);
    // Into a folder that does not exist.
    EXPECT_FALSE(p->writeFileWrapperToFileURL(dir.filePath(QStringLiteral("missing/x.velloc-perspective")), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPerspectiveExportFailed));
    EXPECT_EQ(listing(dir.path()), before);
}

TEST(PerspectivePackages, ANameThatLooksLikeAPathStaysInsideTheFolder)
{
    Database db;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("exports")));
    VLMPerspective* p = nullptr;
    db.step([&] { p = db.perspective(QStringLiteral("../../escape/.hidden"), {}); });
    // Joined to a folder, the raw name would climb out of it through "..". Without a slash the
    // file name is a single path component, and without a leading dot it can be neither ".." nor a
    // hidden entry.
    EXPECT_FALSE(p->preferredFilename().contains(QLatin1Char('/')));
    EXPECT_FALSE(p->preferredFilename().startsWith(QLatin1Char('.')));
    platform::Error error;
    ASSERT_TRUE(p->writeFileWrapperToFileURL(dir.filePath(QStringLiteral("exports/") + p->preferredFilename()), &error));
    for (const QString& entry : listing(dir.path()))
        EXPECT_TRUE(entry.startsWith(QLatin1String("exports"))) << entry.toStdString();

    // Read back, the name is only a name.
    const auto contents = VLMPerspective::readFileWrapperAtFileURL(dir.filePath(QStringLiteral("exports/") + p->preferredFilename()), &error);
    ASSERT_TRUE(contents);
    // The name comes back from the package's data, not from its file name, so the changes made for
    // the file system do not reach the name that is stored.
    EXPECT_EQ(contents->name, QStringLiteral("../../escape/.hidden"));
}

TEST(PerspectivePackages, AHostilePackageIsRefusedWithAClearError)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside.png"));
    // The contents are not a picture. Were the icon link below followed, the refusal would say
    // "not a picture"; its row expects "not a regular file", so the reason tells which check
    // refused it.
    ASSERT_TRUE(writeFile(outside, "secret"));
    struct Row {
        const char* what;
        std::function<void(const QString& package)> make;
        int code;
        const char* reason; // a part of the failure reason
    };
    const Row rows[] = {
        {"an Info.plist beyond the limit",
         [](const QString& pkg) {
             // The padding alone has as many characters as the limit has bytes, and the XML around
             // it takes the file over. The list is otherwise valid, so only its size can refuse
             // it.
             writeFile(pkg + QStringLiteral("/Info.plist"),
                       info({{QStringLiteral("padding"), QString(int(VLMPerspectivePackageInfoSizeLimit), QLatin1Char('x'))}}));
         },
         VLMErrorPerspectivePackageUnreadable, "larger"},
        {"no Info.plist", [](const QString&) {}, VLMErrorPerspectivePackageUnreadable, "no Info.plist"},
        {"a damaged Info.plist", [](const QString& pkg) { writeFile(pkg + QStringLiteral("/Info.plist"), "<plist><dict><key>"); },
         VLMErrorPerspectivePackageUnreadable, "damaged"},
        {"another kind of file", [](const QString& pkg) { writeFile(pkg + QStringLiteral("/Info.plist"), info({{QStringLiteral("type"), QStringLiteral("org.example.other")}})); },
         VLMErrorPerspectivePackageUnreadable, "does not describe a perspective"},
        {"a newer format", [](const QString& pkg) { writeFile(pkg + QStringLiteral("/Info.plist"), info({{QStringLiteral("version"), 2}})); },
         VLMErrorPerspectivePackageTooNew, "version 2"},
        {"settings that are not a dictionary",
         [](const QString& pkg) { writeFile(pkg + QStringLiteral("/Info.plist"), info({{QStringLiteral("settings"), QStringLiteral("all")}})); },
         VLMErrorPerspectivePackageUnreadable, "not a dictionary"},
        {"an icon file named by a path out of the package",
         [](const QString& pkg) { writeFile(pkg + QStringLiteral("/Info.plist"), info({{QStringLiteral("iconFile"), QStringLiteral("../outside.png")}})); },
         VLMErrorPerspectivePackageUnreadable, "not a plain file name"},
        {"an icon file named by an absolute path",
         [outside](const QString& pkg) { writeFile(pkg + QStringLiteral("/Info.plist"), info({{QStringLiteral("iconFile"), outside}})); },
         VLMErrorPerspectivePackageUnreadable, "not a plain file name"},
        {"a hidden icon file name",
         [](const QString& pkg) {
             // The file exists, so the refusal has to come from its name and not from a missing
             // icon.
             writeFile(pkg + QStringLiteral("/.icon"), "x");
             writeFile(pkg + QStringLiteral("/Info.plist"), info({{QStringLiteral("iconFile"), QStringLiteral(".icon")}}));
         },
         VLMErrorPerspectivePackageUnreadable, "not a plain file name"},
        {"an Info.plist that is a link out of the package",
         [&dir](const QString& pkg) {
             // The target is a complete, valid description: an import that followed the link would
             // succeed, and this row would fail.
             writeFile(dir.filePath(QStringLiteral("elsewhere.plist")), info({}));
             ::symlink(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere.plist"))).constData(), QFile::encodeName(pkg + QStringLiteral("/Info.plist")).constData());
         },
         VLMErrorPerspectivePackageUnreadable, "not a regular file"},
        {"an icon that is a link out of the package",
         [outside](const QString& pkg) {
             // Icon.png passes the name check, so the link itself has to be noticed. Naming the
             // icon matters too: an iconFile that fails a check refuses the package, while an
             // entry found by searching is merely passed over.
             writeFile(pkg + QStringLiteral("/Info.plist"), info({{QStringLiteral("iconFile"), QStringLiteral("Icon.png")}}));
             ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(pkg + QStringLiteral("/Icon.png")).constData());
         },
         VLMErrorPerspectivePackageUnreadable, "not a regular file"},
        {"an icon file that is not a picture",
         [](const QString& pkg) {
             writeFile(pkg + QStringLiteral("/Info.plist"), info({{QStringLiteral("iconFile"), QStringLiteral("Icon.png")}}));
             writeFile(pkg + QStringLiteral("/Icon.png"), "#!/bin/sh\necho not an image\n");
         },
         VLMErrorPerspectivePackageUnreadable, "not a picture"},
        {"an icon beyond the limit",
         [](const QString& pkg) {
             writeFile(pkg + QStringLiteral("/Info.plist"), info({{QStringLiteral("iconFile"), QStringLiteral("Icon.png")}}));
             // One byte over is the smallest size that has to be refused. The bytes are no picture
             // either, yet the expected reason is the size, so the size has to be checked before
             // the content.
             writeFile(pkg + QStringLiteral("/Icon.png"), QByteArray(int(VLMPerspectiveIconSizeLimit) + 1, 'x'));
         },
         VLMErrorPerspectivePackageUnreadable, "larger"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString package = dir.filePath(QStringLiteral("p%1.velloc-perspective").arg(++n));
        ASSERT_TRUE(QDir().mkdir(package));
        row.make(package);
        // Taken after make, so the files the row itself placed, inside or beside the package,
        // count as already there.
        const QStringList before = listing(dir.path());
        Database db;
        VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&db.context);
        platform::Error error;
        EXPECT_FALSE(wrapper->importPerspectivePackage(package, &error));
        EXPECT_TRUE(error.is(VLMErrorDomain, row.code)) << error.debugDescription().toStdString();
        EXPECT_TRUE(error.localizedDescription().contains(QFileInfo(package).fileName())) << error.localizedDescription().toStdString();
        EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromUtf8(row.reason), Qt::CaseInsensitive))
            << error.localizedFailureReason().toStdString();
        EXPECT_TRUE(db.context.registeredObjects(VLMPerspectiveEntityName).empty()) << "nothing imported";
        EXPECT_FALSE(db.undo.canUndo());
        EXPECT_EQ(listing(dir.path()), before) << "nothing written";
    }

    // The package itself a link, or a plain file, is no package.
    const QString real = dir.filePath(QStringLiteral("real.velloc-perspective"));
    ASSERT_TRUE(QDir().mkdir(real));
    ASSERT_TRUE(writeFile(real + QStringLiteral("/Info.plist"), info({})));
    const QString link = dir.filePath(QStringLiteral("link.velloc-perspective"));
    // The link leads to a valid package, as the last read in this test confirms, so being a link
    // is the one reason to refuse it. The next two failing calls name a plain file and a path
    // where nothing is.
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
    platform::Error error;
    EXPECT_FALSE(VLMPerspective::readFileWrapperAtFileURL(link, &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPerspectivePackageUnreadable));
    EXPECT_FALSE(VLMPerspective::readFileWrapperAtFileURL(real + QStringLiteral("/Info.plist"), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPerspectivePackageUnreadable));
    EXPECT_FALSE(VLMPerspective::readFileWrapperAtFileURL(dir.filePath(QStringLiteral("nothing")), &error));
    EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorPerspectivePackageUnreadable));
    // The real one reads.
    const auto contents = VLMPerspective::readFileWrapperAtFileURL(real, &error);
    ASSERT_TRUE(contents) << error.debugDescription().toStdString();
    EXPECT_EQ(contents->name, QStringLiteral("Imported"));
    EXPECT_EQ(contents->settings.value(VLMPerspectiveSearchFilterKey), QStringLiteral("milk"));
}

// A package whose Info.plist names no icon file takes its icon from its
// entries: the first in sorted order whose name begins with "icon" and that
// is a regular file inside the package, within the limit and a picture.
// What fails a check is passed over without failing the import, and the
// choice never depends on the order the file system lists the folder in.
TEST(PerspectivePackages, AnUnnamedIconIsTheFirstSoundIconEntryInSortedOrder)
{
    QTemporaryDir dir;
    // The length of 19 is the 8-byte PNG signature, the 10 characters after it and the literal's
    // closing zero byte. With a file name appended the data has a zero in the middle, so it has to
    // be handled by length.
    const QByteArray png("\x89PNG\r\n\x1a\n-png-bytes", 19);
    const QByteArray gif("GIF89a-gif-bytes");
    const QString outside = dir.filePath(QStringLiteral("outside.png"));
    // Here the target does pass as a picture. A search that followed the link would choose
    // icon-a.png, and the row that expects icon-b.png would fail.
    ASSERT_TRUE(writeFile(outside, png));
    struct Entry {
        QString name;
        enum Kind { Picture, Gif, Text, Oversized, LinkOut, Folder, Fifo } kind;
    };
    struct Row {
        const char* what;
        std::vector<Entry> entries; // made in this order
        const char* expected;       // the icon's name; null: no icon
    };
    // The first name in sorted order is made neither first nor last, so a
    // listing in creation order (or its reverse, or a hash order) would not
    // give it first.
    std::vector<Entry> many;
    // The names start at icon-12: k = 0 gives 12, k = 13 gives 00 and k = 24 gives 11. The numbers
    // are padded to two digits so that text order is number order; otherwise icon-10 would sort
    // before icon-2.
    for (int k = 0; k < 25; ++k)
        many.push_back({QStringLiteral("icon-%1.png").arg((k + 12) % 25, 2, 10, QLatin1Char('0')), Entry::Picture});
    // Where an unsound entry sorts first, the search has to go on to the next name instead of
    // giving up. The prefix is compared without regard to case, so Icon.gif qualifies, and only at
    // the start of the name, so my-icon.png does not.
    const Row rows[] = {
        {"several icon entries", many, "icon-00.png"},
        {"a link out of the package sorts first", {{QStringLiteral("icon-b.png"), Entry::Picture}, {QStringLiteral("icon-a.png"), Entry::LinkOut}}, "icon-b.png"},
        {"a text with an icon's name sorts first", {{QStringLiteral("icon-b.gif"), Entry::Gif}, {QStringLiteral("icon-a.png"), Entry::Text}}, "icon-b.gif"},
        {"an oversized picture sorts first", {{QStringLiteral("icon-b.png"), Entry::Picture}, {QStringLiteral("icon-a.png"), Entry::Oversized}}, "icon-b.png"},
        {"a folder and a FIFO sort first",
         {{QStringLiteral("icon-c.png"), Entry::Picture}, {QStringLiteral("icon-b"), Entry::Fifo}, {QStringLiteral("icon-a"), Entry::Folder}}, "icon-c.png"},
        {"the name's case does not matter, its order does", {{QStringLiteral("icon.png"), Entry::Picture}, {QStringLiteral("Icon.gif"), Entry::Gif}}, "Icon.gif"},
        {"no entry is sound", {{QStringLiteral("icon-a.png"), Entry::Text}, {QStringLiteral("icon-b.png"), Entry::LinkOut}}, nullptr},
        {"no entry is named icon", {{QStringLiteral("picture.png"), Entry::Picture}, {QStringLiteral("my-icon.png"), Entry::Picture}}, nullptr},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString package = dir.filePath(QStringLiteral("u%1.velloc-perspective").arg(++n));
        ASSERT_TRUE(QDir().mkdir(package));
        ASSERT_TRUE(writeFile(package + QStringLiteral("/Info.plist"), info({})));
        for (const Entry& e : row.entries) {
            const QString path = package + QLatin1Char('/') + e.name;
            switch (e.kind) {
            // The entry's name is appended to the bytes, so no two pictures in a package are alike
            // and the last comparison can tell which file was read.
            case Entry::Picture: ASSERT_TRUE(writeFile(path, png + e.name.toUtf8())); break;
            case Entry::Gif: ASSERT_TRUE(writeFile(path, gif + e.name.toUtf8())); break;
            case Entry::Text: ASSERT_TRUE(writeFile(path, "just some words")); break;
            // The filler alone fills the limit and the 19 bytes before it go over. The signature
            // is right, so only the size speaks against this entry.
            case Entry::Oversized: ASSERT_TRUE(writeFile(path, png + QByteArray(int(VLMPerspectiveIconSizeLimit), 'x'))); break;
            case Entry::LinkOut: ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()), 0); break;
            case Entry::Folder: ASSERT_TRUE(QDir().mkdir(path)); break;
            // Opening a FIFO for reading waits until something opens it for writing, which nothing
            // here does. The type has to be checked before the open, or the import would hang.
            case Entry::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
            }
        }
        Database db;
        VLMPerspectivesController controller(&db.context);
        platform::Error error;
        VLMPerspective* imported = controller.importPerspectiveAtURL(package, &error);
        ASSERT_TRUE(imported) << error.debugDescription().toStdString();
        const auto icon = imported->iconAttachment();
        if (!row.expected) {
            // The streamed text is evaluated only when the expectation fails, that is when icon is
            // set, so icon->first can be read there. The continue keeps a row without an icon from
            // the dereferences below.
            EXPECT_FALSE(icon) << icon->first.toStdString();
            continue;
        }
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->first, QString::fromLatin1(row.expected));
        QFile chosen(package + QLatin1Char('/') + QString::fromLatin1(row.expected));
        ASSERT_TRUE(chosen.open(QIODevice::ReadOnly));
        EXPECT_EQ(icon->second, chosen.readAll()) << "the entry's own bytes";
    }
}
