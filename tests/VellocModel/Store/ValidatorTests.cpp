// Checking one transaction file on its own: a sound file passes, and each
// kind of damage is named, with the file, by the first problem found.
#include "StoreTestSupport.h"

#include "VellocModel/Store/VLMXMLDataStoreValidator.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

// A saved package with one change after its root; answers the change's file.
QString savedTransaction(Package& pkg, VLMTransaction* out)
{
    // The file is found by the last transaction's identifier, which its name contains, since the
    // directory also holds the root. EXPECT is used because ASSERT needs a void function; if
    // nothing matched, value(0) gives an empty name instead of reading out of range.
    auto store = pkg.create();
    VLMTask* t = VLMTask::createInboxInEditingContext(store->editingContext(), true);
    t->setName(QStringLiteral("checked"));
    EXPECT_TRUE(store->saveTransaction(nullptr));
    const QStringList named = transactionFiles(pkg.path).filter(store->lastTransactionIdentifier());
    EXPECT_EQ(named.size(), 1);
    const QString path = VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + named.value(0);
    // Closed before the file is read, because callers go on to copy or overwrite it.
    store->documentClosed();
    QByteArray data;
    EXPECT_TRUE(VLMPackage::readFile(path, 1 << 20, &data, nullptr));
    EXPECT_TRUE(VLMTransactionCoding::decode(data, path, out, nullptr));
    // The damage cases edit operations.front(), which is undefined on an empty list.
    EXPECT_FALSE(out->operations.empty());
    return path;
}

TEST(Validator, SavedTransactionsPass)
{
    Package pkg;
    VLMTransaction t;
    const QString path = savedTransaction(pkg, &t);
    // Every file is checked, not just the one handed back, so the package's first transaction has
    // to pass as well.
    for (const QString& file : transactionFiles(pkg.path)) {
        platform::Error error;
        EXPECT_TRUE(VLMXMLDataStoreValidator::validateTransactionAtPath(VLMPackage::transactionsDirectory(pkg.path) + QLatin1Char('/') + file,
                                                                        VLMXMLDataStoreValidatorCheckCorruptTransaction, &error))
            << file.toStdString() << ": " << error.debugDescription().toStdString();
    }
    // Outside its package the parent cannot be looked for: the file alone is judged.
    const QString alone = pkg.dir.path() + QLatin1Char('/') + QFileInfo(path).fileName();
    // The copy lands beside the package directory and keeps its file name, because a transaction
    // whose identifier differs from its file's is refused. ASSERT stops the test if there is no
    // copy to judge.
    ASSERT_TRUE(QFile::copy(path, alone));
    EXPECT_TRUE(VLMXMLDataStoreValidator::validateTransactionAtPath(alone, VLMXMLDataStoreValidatorCheckCorruptTransaction, nullptr));
}

TEST(Validator, EachDamageIsReportedNamingTheFileAndTheProblem)
{
    using Edit = std::function<void(VLMTransaction&)>;
    // A case fills either edit or replaceBytes; were both set, edit would win, since its encoding
    // replaces the bytes. The code is looked for in VLMErrorDomain, and mentions must occur in the
    // localized description.
    struct Case {
        const char* name;
        Edit edit;                 // applied to the decoded transaction, then written back
        QByteArray replaceBytes;   // or: the file's bytes become these
        int code;
        const char* mentions;
    };
    // The first three cases supply whole files. The others change a decoded transaction in one
    // place and encode it again, so the damage lies in the content. The delete case changes just
    // the kind and relies on the front operation keeping the values it was decoded with.
    const std::vector<Case> cases{
        {"truncated", nullptr, QByteArray("<?xml version=\"1.0\"?><transaction xmlns=\"urn:velloc:database:1\" version=\"1\" id=\"a\""),
         VLMErrorCorruptTransaction, "well-formed"},
        {"not a transaction", nullptr, QByteArray("<?xml version=\"1.0\"?><plist/>"), VLMErrorCorruptTransaction, "not a Velloc transaction"},
        {"an unknown element", nullptr,
         QByteArray("<?xml version=\"1.0\"?><transaction xmlns=\"urn:velloc:database:1\" version=\"1\" id=\"abc\" "
                    "date=\"2026-06-15T12:00:00.000Z\"><rename entity=\"Task\" id=\"x\"/></transaction>"),
         VLMErrorUnknownElement, "rename"},
        {"an unknown kind of object", [](VLMTransaction& t) { t.operations.front().entityName = QStringLiteral("Spaceship"); },
         {}, VLMErrorUnknownElement, "Spaceship"},
        {"an attribute the object does not have", [](VLMTransaction& t) { t.operations.front().values.emplace_back(QStringLiteral("warpFactor"), 9); },
         {}, VLMErrorUnknownElement, "warpFactor"},
        {"an object identifier with a path in it", [](VLMTransaction& t) { t.operations.front().identifier = QStringLiteral("../../etc"); },
         {}, VLMErrorCorruptTransaction, "../../etc"},
        {"a reference to an unusable identifier",
         [](VLMTransaction& t) {
             // The entity is a known one, so the space in the identifier is what has to be
             // refused.
             t.operations.front().values.emplace_back(VLMTreeObjectParent,
                                                      QVariant::fromValue(VLMTransactionReference{VLMTaskEntityName, QStringLiteral("a b")}));
         },
         {}, VLMErrorCorruptTransaction, "a b"},
        {"a delete that sets values",
         [](VLMTransaction& t) { t.operations.front().kind = VLMTransactionOperation::Kind::Delete; }, {}, VLMErrorCorruptTransaction, "deletes"},
        {"a parent not in the database", [](VLMTransaction& t) { t.parents = {QStringLiteral("nowhere")}; }, {}, VLMErrorMissingParent, "nowhere"},
        {"an unusable parent", [](VLMTransaction& t) { t.parents = {QStringLiteral("../x")}; }, {}, VLMErrorCorruptTransaction, "../x"},
        {"itself as its parent", [](VLMTransaction& t) { t.parents = {t.identifier}; }, {}, VLMErrorCorruptTransaction, "parent"},
        {"another identifier than its file's", [](VLMTransaction& t) { t.identifier = QStringLiteral("someoneElse"); }, {},
         VLMErrorCorruptTransaction, "someoneElse"},
    };
    // Each case saves into a package of its own, so one case's damage can't reach the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Package pkg;
        VLMTransaction t;
        const QString path = savedTransaction(pkg, &t);
        ASSERT_FALSE(t.operations.empty());
        QByteArray bytes = k.replaceBytes;
        if (k.edit) {
            k.edit(t);
            bytes = VLMTransactionCoding::encode(t, false);
        }
        // The bytes go to the original path, so an edited identifier no longer matches its file
        // name. Truncating drops the tail of a longer original, and closing flushes the buffer
        // before the validator reads.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        platform::Error error;
        EXPECT_FALSE(VLMXMLDataStoreValidator::validateTransactionAtPath(path, VLMXMLDataStoreValidatorCheckCorruptTransaction, &error));
        // Several cases share VLMErrorCorruptTransaction, so the code can't tell them apart; the
        // mentioned text does.
        EXPECT_TRUE(error.is(VLMErrorDomain, k.code)) << error.debugDescription().toStdString();
        EXPECT_TRUE(error.localizedDescription().contains(path)) << error.localizedDescription().toStdString();
        EXPECT_TRUE(error.localizedDescription().contains(QString::fromUtf8(k.mentions))) << error.localizedDescription().toStdString();
    }
}

TEST(Validator, AMissingFileIsReportedAndNoChecksPassAnything)
{
    Package pkg;
    const QString missing = pkg.dir.path() + QStringLiteral("/gone.vltx");
    platform::Error error;
    EXPECT_FALSE(VLMXMLDataStoreValidator::validateTransactionAtPath(missing, VLMXMLDataStoreValidatorCheckCorruptTransaction, &error));
    EXPECT_EQ(error.domain(), VLMErrorDomain);
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("gone.vltx"))) << error.localizedDescription().toStdString();
    // With no check flags the same missing path passes: the file's absence counts only when a
    // check is asked for.
    EXPECT_TRUE(VLMXMLDataStoreValidator::validateTransactionAtPath(missing, 0, nullptr));
}

} // namespace
