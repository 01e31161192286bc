// A package's transaction files, as opening reads them: each decoded with
// VLMTransactionCoding::decode (XML or gzip), ordered parents first, and
// replayed by VLMTransactionReplayer into a fresh loading context, which is
// then finished (its derived values computed), as VLMXMLDataStore::load does.
//
// The input is one file, or several joined by fuzz::transactionSeparator (so
// that updates and deletes meet objects an earlier transaction made). Every
// refusal must be a VLMErrorDomain error naming its file. What loads must
// survive what the store does with it next: compacted into one transaction
// that reads and replays again, and written as a cache that reads back.
#include "ModelSupport.h"

#include "VellocModel/VLMErrors.h"

#include <QHash>

namespace {

const QByteArray& separator = fuzz::transactionSeparator;
// More files add little the first few do not reach, and cost time.
constexpr int maximumFiles = 8;

void checkRefusal(const platform::Error& error, const QString& fileName, const char* what)
{
    fuzz::note("refused:", error.debugDescription());
    const bool right = error.domain() == VLMErrorDomain;
    // Ordering comes before replay and may name any of the files.
    const bool named = error.userInfoValue(VLMErrorFilePathKey).toString().startsWith(fileName);
    if (right && named)
        return;
    std::fprintf(stderr, "velloc-fuzz: %s\n", qPrintable(error.debugDescription()));
    fuzz::fail(right ? "a refusal does not name its file" : what);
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
    std::vector<VLMTransaction> transactions;
    QHash<QString, QString> fileNames;
    qsizetype from = 0;
    for (int n = 0; n < maximumFiles && from <= input.size(); ++n) {
        qsizetype to = input.indexOf(separator, from);
        if (to < 0 || n + 1 == maximumFiles)
            to = input.size();
        const QString fileName = QStringLiteral("transactions/%1.vltx").arg(n);
        VLMTransaction t;
        platform::Error error;
        if (!VLMTransactionCoding::decode(input.mid(from, to - from), fileName, &t, &error)) {
            checkRefusal(error, fileName, "decode refused with another domain than VLMErrorDomain");
            return 0;
        }
        fileNames.insert(t.identifier, fileName);
        transactions.push_back(std::move(t));
        from = to + separator.size();
    }

    const QString anyFile = QStringLiteral("transactions/");
    std::vector<const VLMTransaction*> ordered;
    platform::Error error;
    if (!VLMOrderTransactions(transactions, fileNames, {}, &ordered, &error)) {
        checkRefusal(error, anyFile, "ordering refused with another domain than VLMErrorDomain");
        return 0;
    }
    {
        std::unique_ptr<VLMEditingContext> context = fuzz::loadingContext();
        VLMTransactionReplayer replayer(context.get());
        for (const VLMTransaction* t : ordered) {
            const QString fileName = fileNames.value(t->identifier);
            if (!replayer.apply(*t, fileName, &error)) {
                checkRefusal(error, fileName, "replay refused with another domain than VLMErrorDomain");
                context.reset(); // a failed load is discarded, as the store does
                fuzz::drainEvents();
                return 0;
            }
        }
        context->endLoading();
        fuzz::note("loaded objects:", fuzz::objectCount(context.get()));
        fuzz::checkRewritten(context.get());
    }
    fuzz::drainEvents();
    return 0;
}
