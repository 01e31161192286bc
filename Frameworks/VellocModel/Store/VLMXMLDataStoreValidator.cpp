/*
 * Checks a single transaction file and stops at the first problem. The public method makes the
 * path absolute and hands it to a chain of checks: read and decode, the identifier against the
 * file name, the parents, the replaced transactions, then each operation with its values. When the
 * file lies in the transactions directory of a package, the names of its neighbours tell which
 * parents exist. No state is kept between calls.
 */
#include "VellocModel/Store/VLMXMLDataStoreValidator.h"

#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/VLMTr.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {
// The detail is a fragment that completes the sentence. Path and detail go in through one arg
// call, so a path that itself contains “%2” is not filled in a second time.
platform::Error problem(int code, const QString& path, const QString& detail)
{
    return platform::Error(VLMErrorDomain, code,
                           {{platform::LocalizedDescriptionKey, VLMTr::tr("The transaction “%1” is damaged: %2").arg(path, detail)},
                            {VLMErrorFilePathKey, path}});
}

// Object identifiers travel in XML attributes and in file and key paths of
// other tools: printable ASCII without separators or markup.
bool isSafeObjectIdentifier(const QString& identifier)
{
    // A length of 128 passes, 129 does not.
    if (identifier.isEmpty() || identifier.size() > 128)
        return false;
    for (QChar c : identifier) {
        const ushort u = c.unicode();
        // This leaves 0x21 to 0x7e less the listed characters: “a-1” passes, “a b” fails at the
        // space (0x20) and “é” (0xe9) at the upper bound.
        if (u <= 0x20 || u >= 0x7f || QStringLiteral("/\\<>&\"'").contains(c))
            return false;
    }
    return true;
}

// "date=identifier.vltx" or ".vltx.gz": the identifier the name carries, or empty.
QString identifierFromFileName(const QString& fileName)
{
    QString stem = fileName;
    if (stem.endsWith(QStringLiteral(".vltx.gz")))
        stem.chop(8);
    else if (stem.endsWith(QStringLiteral(".vltx")))
        stem.chop(5);
    else
        return QString();
    // The first “=” splits the name: “d=a=b.vltx” gives “a=b”. Without one the result is empty,
    // and the caller then has nothing to compare.
    const int eq = stem.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : stem.mid(eq + 1);
}

// Only references are inspected; a value of another type passes unread. A reference must name an
// entity of the model and a usable identifier, but whether that object exists is not asked.
bool checkValue(const QVariant& value, const QString& path, const QString& where, platform::Error* outError)
{
    if (value.metaType() != QMetaType::fromType<VLMTransactionReference>())
        return true;
    const auto ref = value.value<VLMTransactionReference>();
    if (!VLMModel().entityNamed(ref.entityName))
        return platform::setError(outError, problem(VLMErrorUnknownElement, path,
                                                    VLMTr::tr("%1 refers to an unknown kind of object “%2”.").arg(where, ref.entityName)));
    if (!isSafeObjectIdentifier(ref.identifier))
        return platform::setError(outError, problem(VLMErrorCorruptTransaction, path,
                                                    VLMTr::tr("%1 refers to the unusable identifier “%2”.").arg(where, ref.identifier)));
    return true;
}

bool checkCorruptTransaction(const QString& path, platform::Error* outError)
{
    QByteArray data;
    if (!VLMPackage::readFile(path, VLMTransactionLimits{}.maximumSize, &data, outError))
        return false;
    VLMTransaction t;
    if (!VLMTransactionCoding::decode(std::move(data), path, &t, outError))
        return false;
    if (!VLMAttachment::isSafeDataIdentifier(t.identifier))
        return platform::setError(outError, problem(VLMErrorCorruptTransaction, path,
                                                    VLMTr::tr("its identifier “%1” is not usable.").arg(t.identifier)));
    const QFileInfo info(path);
    const QString named = identifierFromFileName(info.fileName());
    // A name that carries no identifier skips this comparison, while “d=a.vltx” holding
    // transaction “b” fails.
    if (!named.isEmpty() && named != t.identifier)
        return platform::setError(outError, problem(VLMErrorCorruptTransaction, path,
                                                    VLMTr::tr("it names itself “%1”, its file “%2”.").arg(t.identifier, named)));

    // In a package the parents must be there too (compacted ones may be gone).
    QSet<QString> present;
    const QDir dir = info.absoluteDir();
    // For /x/P/T/f.vltx the directory is /x/P/T and the candidate package /x/P; only if that
    // package names /x/P/T as its transactions directory is the search for parents switched on. A
    // failed package check is no error here, hence the nullptr: a file lying elsewhere is judged
    // without it.
    const QString package = QFileInfo(dir.absolutePath()).absolutePath();
    const bool inPackage = VLMPackage::transactionsDirectory(package) == dir.absolutePath() && VLMPackage::checkPackage(package, nullptr);
    if (inPackage)
        for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden))
            if (!file.startsWith(VLMPackage::temporaryPrefix))
                present.insert(identifierFromFileName(file));
    QSet<QString> seen;
    for (const QString& parent : std::as_const(t.parents)) {
        if (!VLMAttachment::isSafeDataIdentifier(parent))
            return platform::setError(outError, problem(VLMErrorCorruptTransaction, path,
                                                        VLMTr::tr("its parent “%1” is not a usable identifier.").arg(parent)));
        // With parents A, B, A the third entry fails, because seen already holds A.
        if (parent == t.identifier || seen.contains(parent))
            return platform::setError(outError, problem(VLMErrorCorruptTransaction, path,
                                                        VLMTr::tr("it names “%1” as its parent more than once or names itself.").arg(parent)));
        seen.insert(parent);
        if (inPackage && !present.contains(parent))
            return platform::setError(outError, problem(VLMErrorMissingParent, path,
                                                        VLMTr::tr("its parent “%1” is not in the database.").arg(parent)));
    }
    // Replaced transactions are not looked for in the directory; only their identifiers are
    // checked.
    for (const QString& compacted : std::as_const(t.compacts))
        if (!VLMAttachment::isSafeDataIdentifier(compacted) || compacted == t.identifier)
            return platform::setError(outError, problem(VLMErrorCorruptTransaction, path,
                                                        VLMTr::tr("it replaces the unusable transaction “%1”.").arg(compacted)));

    for (size_t i = 0; i < t.operations.size(); ++i) {
        const VLMTransactionOperation& op = t.operations[i];
        const TDOEntity* entity = VLMModel().entityNamed(op.entityName);
        const QString where = VLMTr::tr("change %1").arg(i + 1);
        if (!entity)
            return platform::setError(outError, problem(VLMErrorUnknownElement, path,
                                                        VLMTr::tr("%1 is to an unknown kind of object “%2”.").arg(where, op.entityName)));
        if (!isSafeObjectIdentifier(op.identifier))
            return platform::setError(outError, problem(VLMErrorCorruptTransaction, path,
                                                        VLMTr::tr("%1 names the unusable identifier “%2”.").arg(where, op.identifier)));
        if (op.kind == VLMTransactionOperation::Kind::Delete && !op.values.empty())
            return platform::setError(outError, problem(VLMErrorCorruptTransaction, path,
                                                        VLMTr::tr("%1 deletes “%2” and gives it values.").arg(where, op.identifier)));
        for (const auto& [key, value] : op.values) {
            if (entity->indexOfAttribute(key) < 0)
                return platform::setError(outError, problem(VLMErrorUnknownElement, path,
                                                            VLMTr::tr("%1 sets “%2”, which a %3 does not have.").arg(where, key, op.entityName)));
            if (!checkValue(value, path, where, outError))
                return false;
        }
    }
    return true;
}
} // namespace

// Without the corrupt-transaction bit in checks the result is true and the file is not opened.
// Other bits have no effect.
bool VLMXMLDataStoreValidator::validateTransactionAtPath(const QString& path, unsigned checks, platform::Error* outError)
{
    // The package test compares directory paths as text, so the path must be absolute before it
    // gets there.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (checks & VLMXMLDataStoreValidatorCheckCorruptTransaction)
        return checkCorruptTransaction(absolute, outError);
    return true;
}
