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
#include <cstdint>
#include <utility>
#include <vector>

// A reference inside a transaction: the destination by entity and identifier.
struct VLMTransactionReference {
    QString entityName;
    QString identifier;
    bool operator==(const VLMTransactionReference&) const = default;
};
Q_DECLARE_METATYPE(VLMTransactionReference)

class TDOEntity;
class TDOModel;

// What VLMTransactionReplayer::prepare found out about one value.
struct VLMPreparedValue {
    enum Status : uint8_t { Ready, UnknownAttribute, NotAReference, WrongDestination, WrongKind };
    int16_t index = -1; // the attribute's
    Status status = UnknownAttribute;
    // A reference's destination entity (none when the model has no such entity).
    const TDOEntity* destination = nullptr;
};

struct VLMTransactionOperation {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    QString entityName;
    QString identifier;
    // Attribute name → value. An invalid QVariant is nil; references are
    // VLMTransactionReference; dates are UTC QDateTime; integers qint64.
    std::vector<std::pair<QString, QVariant>> values;
    // Once prepared for replay (see VLMTransaction::prepared): the entity
    // (none: unknown), and one entry for each value, whose value is then the
    // attribute's type.
    const TDOEntity* entity = nullptr;
    std::vector<VLMPreparedValue> prepared;
};

struct VLMTransaction {
    QString identifier;
    QStringList parents;
    QDateTime date;
    QString client;
    // Transactions this one contains in full (a compaction); they may be removed.
    QStringList compacts;
    std::vector<VLMTransactionOperation> operations;
    // Whether VLMTransactionReplayer::prepare has been through the operations.
    bool prepared = false;
    // Found by prepare: every operation is an insert whose known attributes
    // come in ascending order, each once (as a compaction writes them).
    bool onlyOrderedInserts = false;
};

inline const QString VLMTransactionNamespace = QStringLiteral("urn:velloc:database:1");
inline constexpr int VLMTransactionFormatVersion = 1;

// How much one transaction may hold. Each limit is far beyond what a real
// database writes (the compaction of 100,000 actions, each with a note of 300
// characters, is 125 MB of XML with 6 million '<' and '='), so a file beyond
// one is damaged or hostile; together they bound the memory and time a single
// file can cost before it is refused, and a file is refused before it is parsed
// (or inflated) wherever the limit can be seen from its bytes.
struct VLMTransactionLimits {
    // The XML, once inflated.
    qint64 maximumSize = qint64(512) << 20;
    // The '<' and '=' of that XML: each makes at most one node (64 bytes) or
    // attribute (40 bytes) of the parsed tree, which would otherwise cost up to
    // 25 times the text (a real transaction's tree is 2.5 times its XML).
    qint64 maximumMarkupCount = qint64(16) << 20;
    // One string (UTF-16 code units: 64 MB in memory), property-list string or
    // key, or data value (bytes). A note holding a pasted document of several
    // megabytes is far below; attachments are files, never values.
    qint64 maximumValueLength = qint64(32) << 20;
    // Identifiers (of the transaction, its parents, objects, the client) and
    // entity and attribute names; real ones are a few dozen characters. They go
    // into keys, caches and error messages.
    qint64 maximumIdentifierLength = 1024;
    // Levels of a property-list value below its outermost dictionary or array
    // (real settings nest a few). The cache keeps to the same depth.
    int maximumPropertyListDepth = 64;
};

class VLMTransactionCoding {
public:
    // XML bytes, gzip-compressed when asked.
    static QByteArray encode(const VLMTransaction& transaction, bool compressed);
    // Reads either form (found from the bytes); any bytes are safe input.
    // `fileName` names the file in errors; beyond `limits` the transaction is
    // refused (VLMErrorCorruptTransaction, saying what is too large). Handing
    // the bytes over (the second form) lets them be parsed in place.
    static bool decode(const QByteArray& data, const QString& fileName, VLMTransaction* out, platform::Error* outError,
                       const VLMTransactionLimits& limits = {});
    static bool decode(QByteArray&& data, const QString& fileName, VLMTransaction* out, platform::Error* outError,
                       const VLMTransactionLimits& limits = {});
    // The same, and a file decoded in pieces is prepared for replay into
    // `model` (VLMTransactionReplayer::prepare) piece by piece, each on the
    // thread that read it; any other is left unprepared.
    static bool decode(QByteArray&& data, const QString& fileName, VLMTransaction* out, platform::Error* outError,
                       const TDOModel* model);

    // Whether a value would be read back within `limits` (strings and data no
    // longer, property lists no deeper). A value beyond them must not be saved:
    // the database could not be opened again.
    static bool valueFitsLimits(const QVariant& value, const VLMTransactionLimits& limits = {});

    // Whether an identifier (or entity or attribute name) is one the format
    // carries exactly in an XML attribute: not empty, within the limit, no
    // control character (ended or normalised in an attribute), no lone
    // surrogate or non-character. Both readers refuse anything else.
    static bool isCarriedIdentifier(QStringView identifier, const VLMTransactionLimits& limits = {});

    static QByteArray gzip(const QByteArray& data);
    // Fails on corrupt or truncated data and on output beyond `limit` bytes
    // (then `outTooLarge` is set). A stream whose trailer gives a larger size is
    // refused before anything is inflated, and inflating stops at the limit.
    static bool gunzip(const QByteArray& data, qint64 limit, QByteArray* out, bool* outTooLarge = nullptr);
    static bool isGzip(const QByteArray& data);

private:
    static bool decode(QByteArray&& data, const QString& fileName, VLMTransaction* out, platform::Error* outError,
                       const VLMTransactionLimits& limits, const TDOModel* model);
};
