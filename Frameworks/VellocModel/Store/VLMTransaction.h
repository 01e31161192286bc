#pragma once
// One transaction: a self-describing record of one save. It names itself, its
// parent transactions, its date and the client that wrote it, and lists the
// inserted objects (every stored value), the updated ones (changed values
// only) and the deleted ones. Transactions are what the package holds and what
// sync exchanges; the format is in DESIGN.md.

#include "Platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

// A reference inside a transaction: the destination by entity and identifier.
struct VLMTransactionReference {
    QString entityName;
    QString identifier;
    bool operator==(const VLMTransactionReference&) const = default;
};
Q_DECLARE_METATYPE(VLMTransactionReference)

struct VLMTransactionOperation {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    QString entityName;
    QString identifier;
    // Attribute name → value. An invalid QVariant is nil; references are
    // VLMTransactionReference; dates are UTC QDateTime; integers qint64.
    std::vector<std::pair<QString, QVariant>> values;
};

struct VLMTransaction {
    QString identifier;
    QStringList parents;
    QDateTime date;
    QString client;
    // Transactions this one contains in full (a compaction); they may be removed.
    QStringList compacts;
    std::vector<VLMTransactionOperation> operations;
};

inline const QString VLMTransactionNamespace = QStringLiteral("urn:velloc:database:1");
inline constexpr int VLMTransactionFormatVersion = 1;

class VLMTransactionCoding {
public:
    // XML bytes, gzip-compressed when asked.
    static QByteArray encode(const VLMTransaction& transaction, bool compressed);
    // Reads either form (found from the bytes). `fileName` names the file in errors.
    static bool decode(const QByteArray& data, const QString& fileName, VLMTransaction* out, platform::Error* outError);

    static QByteArray gzip(const QByteArray& data);
    // Fails on corrupt or truncated data and on output beyond `limit` bytes.
    static bool gunzip(const QByteArray& data, qint64 limit, QByteArray* out);
    static bool isGzip(const QByteArray& data);
};
