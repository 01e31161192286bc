// The anonymized copy: same structure, no text of the owner's, source untouched.
#include "AttachmentTestSupport.h"

#include "VellocModel/Attachments/VLMAnonymizer.h"
#include "VellocModel/Notes/VLMNoteXML.h"

#include <QDirIterator>

using namespace attachmenttest;

namespace {

// Words that must not survive anywhere in the copy.
const QStringList secrets = {
    QStringLiteral("Divorce"), QStringLiteral("lawyer"), QStringLiteral("Alice"), QStringLiteral("Springfield"),
    QStringLiteral("Evergreen"), QStringLiteral("diagnosis"), QStringLiteral("Payslip"), QStringLiteral("salary"),
    QStringLiteral("confidential"), QStringLiteral("Mallory"), QStringLiteral("PASSWORD"), QStringLiteral("bank.example"),
};

// Fills a source database with recognizable words in many kinds of place: names, a note, a
// location, nested perspective settings, a link, a linked file, and attachment names and contents.
// StoreFixture is a base class, so store and context are ready before this constructor's body
// runs.
struct Anonymizer : ::testing::Test, StoreFixture {
    QTemporaryDir out;
    // Needs the temporary folder's path, so it must be declared after it. The folder exists but
    // this file doesn't yet; a test that wants it occupied writes it first.
    QString destination = out.path() + QStringLiteral("/Anonymized.vldb");
    QStringList taskIds;

    Anonymizer()
    {
        VLMFolder* f = folder(QStringLiteral("Divorce"));
        VLMProjectInfo* p = project(QStringLiteral("Find a lawyer"), f);
        p->setStatus(VLMStatusInactive);
        p->setProjectType(VLMProjectTypeSequential);
        VLMTask* call = action(QStringLiteral("Call Alice about the diagnosis"), p->task());
        call->setNote(QStringLiteral("Her number: 555-0199\nconfidential"));
        call->setFlagged(true);
        call->setDateDue(modeltest::at("2026-08-01T09:30:00.000"));
        // The rule is stored as a string but isn't the owner's text. It must come through letter
        // for letter, since masking it would turn FREQ=WEEKLY into XXXX=XXXXXX and lose the
        // repetition.
        call->setValueForKey(QStringLiteral("FREQ=WEEKLY;INTERVAL=2"), VLMTaskRepetitionRule);
        VLMTask* second = action(QStringLiteral("Ask Mallory"), p->task());
        second->setValueForKey(QVariant::fromValue<qint64>(45), VLMTaskEstimatedMinutes);

        VLMContext* place = tag(QStringLiteral("Springfield"));
        place->setValueForKey(QStringLiteral("742 Evergreen Terrace"), VLMContextLocationName);
        // Coordinates would give the place away even without its name, so the copy is expected to
        // hold zero for both. The radius stays, as it tells nothing about where the place is.
        place->setValueForKey(39.78, VLMContextLatitude);
        place->setValueForKey(-89.65, VLMContextLongitude);
        place->setValueForKey(1.5, VLMContextRadius);
        call->addTags({place});

        auto* perspective = context->insertNewObjectForEntityForName(VLMPerspectiveEntityName);
        perspective->setValueForKey(QStringLiteral("Divorce papers"), VLMPerspectiveName);
        // Mixes a string, a number and a list holding a string and a boolean, to show that masking
        // reaches into nested values and leaves other types alone.
        perspective->setValueForKey(QVariantMap{{QStringLiteral("filterText"), QStringLiteral("lawyer")},
                                                {QStringLiteral("sortOrder"), 3},
                                                {QStringLiteral("rules"), QVariantList{QStringLiteral("salary"), true}}},
                                    VLMPerspectiveSettings);

        VLMNamedObjectNoteTextStorage styled;
        VLMNoteTextAttributes bold;
        bold.bold = true;
        bold.linkURL = QStringLiteral("https://bank.example/PASSWORD");
        styled.appendText(QStringLiteral("Payslip "), bold);
        styled.appendAttachment(VLMNoteAttachment{QString(), QStringLiteral("file:///home/Alice/salary.pdf")});
        platform::Error error;
        // EXPECT is used because the ASSERT macros return from the function, which googletest
        // doesn't allow in a constructor.
        EXPECT_TRUE(second->setNoteTextStorage(styled, &error)) << error.debugDescription().toStdString();

        saveClean();
        // The contents are twelve bytes long, the size that the copy must still report after the
        // file itself has been emptied.
        VLMAttachment* a = VLMAttachment::createAttachment(call, QStringLiteral("Payslip March.pdf"), QByteArrayLiteral("salary: 1234"));
        VLMAttachment* b = VLMAttachment::createAttachment(second, QStringLiteral("Payslip copy.pdf"), QByteArrayLiteral("salary: 1234"));
        EXPECT_TRUE(a && b);
        // The second shares the first's file, as a file held by two items does.
        b->setValueForKey(a->dataIdentifier(), VLMAttachmentDataIdentifier);
        saveClean();
        for (TDOObject* t : context->registeredObjects(VLMTaskEntityName))
            taskIds << t->persistentIdentifier();
        taskIds.sort();
    }
};

// Every stored value, with texts reduced to their shape.
QVariantMap shapes(const TDOEditingContext* context)
{
    // The result maps each object to a map of its values. Both source and copy go through this
    // function. Masking a masked text changes nothing (X stays X, x stays x, 0 stays 0), so equal
    // maps show equal shapes. A name left unmasked would compare equal as well; it is the search
    // through the copy's files that rules this out.
    QVariantMap all = storetest::databaseContents(context);
    for (auto it = all.begin(); it != all.end(); ++it) {
        QVariantMap values = it.value().toMap();
        for (auto v = values.begin(); v != values.end(); ++v)
            if (v.value().typeId() == QMetaType::QString && !v.value().toString().contains(QLatin1Char('/')))
                v.value() = VLMAnonymizer::anonymizedString(v.value().toString());
        // toMap returns a copy, so the changed values have to be stored back into the outer map.
        it.value() = values;
    }
    return all;
}

} // namespace

TEST(AnonymizerText, KeepsTheShapeAndNothingElse)
{
    // Capitals become X, other letters x and digits 0, while white space and ASCII punctuation
    // stay. Letters without case count as small, and the en dash turns into x like a letter. The
    // emoji takes two UTF-16 units but yields one x, so masking goes by code point. The object
    // replacement character U+FFFC is kept, because it holds an attachment's position in a note.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Hello, World!"), QStringLiteral("Xxxxx, Xxxxx!")},
        {QStringLiteral("Café 42 – Ünter"), QStringLiteral("Xxxx 00 x Xxxxx")},
        {QStringLiteral("line one\n\tline two"), QStringLiteral("xxxx xxx\n\txxxx xxx")},
        {QStringLiteral("日本語"), QStringLiteral("xxx")},
        {QString::fromUtf8("\xF0\x9F\x98\x80 ok"), QStringLiteral("x xx")},
        {QStringLiteral("see \uFFFC here"), QStringLiteral("xxx \uFFFC xxxx")},
        {QStringLiteral("a.b-c_d"), QStringLiteral("x.x-x_x")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLMAnonymizer::anonymizedString(c.in), c.out) << c.in.toStdString();
}

TEST_F(Anonymizer, TheCopyKeepsTheStructureAndDropsTheText)
{
    // The writable store is closed before the fingerprint is taken, so nothing it does on closing
    // can be taken for a change made by the anonymizer.
    store->documentClosed();
    const QByteArray sourceBefore = storetest::packageFingerprint(pkg.path);
    auto original = pkg.openReadOnly(false);
    ASSERT_TRUE(original);

    platform::Error error;
    // The destination is given here as a file URL and the source as a plain path. The refusal test
    // passes plain paths for both, so both spellings of a destination are used.
    ASSERT_TRUE(VLMAnonymizer(pkg.path, QUrl::fromLocalFile(destination).toString()).anonymize(&error))
        << error.debugDescription().toStdString();
    EXPECT_EQ(storetest::packageFingerprint(pkg.path), sourceBefore) << "the source is only read";
    EXPECT_EQ(entries(out.path()), QStringList{QStringLiteral("Anonymized.vldb")}) << "no temporary or lock file is left";

    // No secret survives in any file of the copy.
    QDirIterator it(destination, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Searches the raw bytes instead of asking the store, so a word left in plain UTF-8 is
        // found even where the model wouldn't show it. Hidden files and subfolders are included.
        const QByteArray bytes = readAll(file);
        for (const QString& secret : secrets)
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString() << " in " << file.toStdString();
        EXPECT_FALSE(bytes.contains("555-0199")) << file.toStdString();
    }

    VLMXMLDataStore copy;
    copy.setReadOnly(true);
    VLMDataStoreAttachStatus status;
    ASSERT_TRUE(copy.attachToExistingFileAtAbsoluteURL(destination, false, &status, &error)) << error.debugDescription().toStdString();
    VLMEditingContext* c = copy.editingContext();
    VLMEditingContext* o = original->editingContext();

    // Same objects, same identifiers, same references; texts only in shape.
    QVariantMap expected = shapes(o), actual = shapes(c);
    // Loops over pointers so that the removals change both maps and not copies of them. The
    // removed keys can't be compared by shape: shapes() rewrites strings at the top level but not
    // inside the settings map, and the coordinates differ on purpose, 39.78 against 0.
    for (QVariantMap* m : {&expected, &actual})
        for (auto e = m->begin(); e != m->end(); ++e) {
            QVariantMap values = e.value().toMap();
            // Compared on their own below.
            for (const QString& key : {VLMAttachmentDataIdentifier, VLMNamedObjectStyledNote, VLMPerspectiveSettings,
                                       VLMContextLatitude, VLMContextLongitude})
                values.remove(key);
            e.value() = values;
        }
    EXPECT_EQ(actual, expected);

    QString callId;
    // The task is looked up by its readable name in the original, because the copy no longer has
    // that name. Its identifier is kept by the copy and leads to the same task there.
    for (TDOObject* t : o->registeredObjects(VLMTaskEntityName))
        if (static_cast<VLMTask*>(t)->name().startsWith(QStringLiteral("Call Alice")))
            callId = t->persistentIdentifier();
    auto* call = c->taskWithPrimaryKey(callId);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name(), QStringLiteral("Xxxx Xxxxx xxxxx xxx xxxxxxxxx"));
    EXPECT_EQ(call->note(), QStringLiteral("Xxx xxxxxx: 000-0000\nxxxxxxxxxxxx"));
    EXPECT_TRUE(call->isFlagged());
    EXPECT_EQ(call->dateDue(), modeltest::at("2026-08-01T09:30:00.000"));
    EXPECT_EQ(call->valueForKey(VLMTaskRepetitionRule).toString(), QStringLiteral("FREQ=WEEKLY;INTERVAL=2"));
    EXPECT_EQ(call->containingProjectInfo()->status(), VLMStatusInactive);
    EXPECT_EQ(call->containingProjectInfo()->projectType(), VLMProjectTypeSequential);

    VLMContext* place = call->orderedTags().at(0);
    EXPECT_EQ(place->valueForKey(VLMContextLocationName).toString(), QStringLiteral("000 Xxxxxxxxx Xxxxxxx"));
    EXPECT_EQ(place->valueForKey(VLMContextLatitude).toDouble(), 0.0);
    EXPECT_EQ(place->valueForKey(VLMContextLongitude).toDouble(), 0.0);
    EXPECT_EQ(place->valueForKey(VLMContextRadius).toDouble(), 1.5);

    TDOObject* perspective = c->registeredObjects(VLMPerspectiveEntityName).at(0);
    const QVariantMap settings = perspective->valueForKey(VLMPerspectiveSettings).toMap();
    // Map keys such as filterText keep their spelling and just the values are masked, so the
    // settings can still be looked up.
    EXPECT_EQ(settings.value(QStringLiteral("filterText")).toString(), QStringLiteral("xxxxxx"));
    EXPECT_EQ(settings.value(QStringLiteral("sortOrder")).toInt(), 3);
    EXPECT_EQ(settings.value(QStringLiteral("rules")).toList(), (QVariantList{QStringLiteral("xxxxxx"), true}));

    // The styled note keeps its runs; link and linked file are shaped.
    auto* second = static_cast<VLMNamedObject*>(c->registeredObjects(VLMTaskEntityName).at(0));
    // The order of registered objects isn't relied on. "Ask Mallory" is the one task of the
    // fixture whose name takes this shape; the project's becomes "Xxxx x xxxxxx".
    for (TDOObject* t : c->registeredObjects(VLMTaskEntityName))
        if (static_cast<VLMTask*>(t)->name() == QStringLiteral("Xxx Xxxxxxx"))
            second = static_cast<VLMNamedObject*>(t);
    VLMNamedObjectNoteTextStorage styled = second->noteTextStorageForBaseStyle(nullptr);
    // Stops the test before the two runs are indexed, should the note have come back with fewer.
    ASSERT_EQ(styled.runs().size(), 2u);
    EXPECT_EQ(styled.runs()[0].attributes.bold, std::optional<bool>(true));
    // The scheme is kept and the rest is masked, so the link remains a web link and the one below
    // a file link. Slashes and points stay as punctuation, which preserves the number and length
    // of the path's parts.
    EXPECT_EQ(styled.runs()[0].attributes.linkURL, QStringLiteral("https://xxxx.xxxxxxx/XXXXXXXX"));
    EXPECT_EQ(styled.runs()[1].attachment.externalURL, QStringLiteral("file:///xxxx/Xxxxx/xxxxxx.xxx"));

    // Attachments: names shaped, sizes kept, files empty, shared files still shared.
    std::vector<VLMAttachment*> attachments;
    for (TDOObject* a : c->registeredObjects(VLMAttachmentEntityName))
        attachments.push_back(static_cast<VLMAttachment*>(a));
    ASSERT_EQ(attachments.size(), 2u);
    QStringList attachmentNames;
    for (VLMAttachment* a : attachments) {
        attachmentNames << a->name();
        // The size is that of the source's file, 12 bytes, although the copy's file is empty. It
        // is therefore a stored value and can't be used to tell how much there is to read.
        EXPECT_EQ(a->fileSize(), 12);
        EXPECT_EQ(a->contents(), QByteArray());
    }
    attachmentNames.sort();
    EXPECT_EQ(attachmentNames, (QStringList{QStringLiteral("Xxxxxxx Xxxxx.xxx"), QStringLiteral("Xxxxxxx xxxx.xxx")}));
    // In the source, the second attachment was given the first one's data identifier. The copy may
    // use a different identifier, but both attachments must still share it.
    EXPECT_EQ(attachments[0]->dataIdentifier(), attachments[1]->dataIdentifier());
}

TEST_F(Anonymizer, RefusesToWriteOverAnythingOrIntoTheSource)
{
    writeAll(destination, "the user's file");
    const QString dangling = out.path() + QStringLiteral("/Link.vldb");
    // QFile::exists follows links and reports false for one whose target is missing, so a simple
    // existence test would take this path for free. The link itself has to be noticed.
    ASSERT_TRUE(QFile::link(out.path() + QStringLiteral("/nowhere"), dangling));
    // Unlike in the copying test, the fixture's store hasn't been closed here; the fingerprint is
    // taken as the package stands after the last save.
    const QByteArray sourceBefore = storetest::packageFingerprint(pkg.path);
    // Here the destination is occupied, lies at or within the source, has no parent folder or is
    // empty, and in one case the source is an ordinary folder. All of them must end in the same
    // error code with a readable description, so a caller can handle refusals in one place.
    const struct {
        const char* what;
        QString source;
        QString destination;
    } cases[] = {
        {"an existing file", pkg.path, destination},
        {"a dangling link", pkg.path, dangling},
        {"the source itself", pkg.path, pkg.path},
        {"inside the source", pkg.path, pkg.path + QStringLiteral("/transactions/Copy.vldb")},
        {"a missing folder", pkg.path, out.path() + QStringLiteral("/missing/Copy.vldb")},
        {"a source that is no database", out.path(), out.path() + QStringLiteral("/Copy.vldb")},
        {"no destination", pkg.path, QString()},
    };
    for (const auto& c : cases) {
        // A new error for each case, so that a code left from the previous one can't satisfy the
        // expectation below.
        platform::Error error;
        EXPECT_FALSE(VLMAnonymizer(c.source, c.destination).anonymize(&error)) << c.what;
        EXPECT_TRUE(error.is(VLMErrorDomain, VLMErrorAnonymizeFailed)) << c.what << " " << error.debugDescription().toStdString();
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
    EXPECT_EQ(readAll(destination), QByteArrayLiteral("the user's file"));
    // The list shows the link because entries() includes broken ones. The absence of Copy.vldb
    // shows that the refused source left no half-made copy, and the unchanged text above shows
    // that the existing file wasn't truncated before the refusal.
    EXPECT_EQ(entries(out.path()), (QStringList{QStringLiteral("Anonymized.vldb"), QStringLiteral("Link.vldb")}))
        << "nothing is left behind";
    EXPECT_EQ(storetest::packageFingerprint(pkg.path), sourceBefore);
}
