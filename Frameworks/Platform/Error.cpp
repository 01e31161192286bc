/*
 * Implements an error value whose copies point to shared Data, with a null pointer meaning no
 * error. The methods that change something copy the Data, alter the copy and wrap it in a new
 * Error, so other holders of the old one are unaffected. An underlying error is kept beside the
 * user info, which lets errors form a chain. That chain can be written as nested maps and read
 * back, without the values a property list cannot hold.
 */
#include "Platform/Error.h"

#include "Platform/Tr.h"

#include <QDebug>

namespace platform {

// Shared between copies of an Error, so it must not change once an Error holds it.
struct Error::Data {
    QString domain;
    int code = 0;
    QVariantMap userInfo;
    std::optional<Error> underlying;
    RecoveryAttempter attempter;
};

Error::Error(QString domain, int code, QVariantMap userInfo)
{
    auto d = std::make_shared<Data>();
    d->domain = std::move(domain);
    d->code = code;
    // An underlying error may arrive inside the user info (as a value or as a property list).
    if (auto it = userInfo.find(UnderlyingErrorKey); it != userInfo.end()) {
        // A value that is neither an Error nor a well-formed error map leaves underlying empty.
        // The entry is erased either way, so userInfo() does not show it.
        if (it->canConvert<Error>() && it->metaType() == QMetaType::fromType<Error>())
            d->underlying = it->value<Error>();
        else
            d->underlying = fromPropertyList(*it);
        userInfo.erase(it);
    }
    d->userInfo = std::move(userInfo);
    d_ = std::move(d);
}

// Empty texts are left out, so localizedDescription falls back to its own wording.
Error Error::make(const QString& domain, int code, const QString& description, const QString& recoverySuggestion)
{
    QVariantMap info;
    if (!description.isEmpty())
        info.insert(LocalizedDescriptionKey, description);
    if (!recoverySuggestion.isEmpty())
        info.insert(LocalizedRecoverySuggestionErrorKey, recoverySuggestion);
    return Error(domain, code, info);
}

Error Error::userCancelled()
{
    return Error(CocoaErrorDomain, UserCancelledError);
}

QString Error::domain() const { return d_ ? d_->domain : QString(); }
int Error::code() const { return d_ ? d_->code : 0; }
QVariantMap Error::userInfo() const { return d_ ? d_->userInfo : QVariantMap(); }
QVariant Error::userInfoValue(const QString& key) const { return d_ ? d_->userInfo.value(key) : QVariant(); }

QString Error::localizedDescription() const
{
    if (!d_)
        return {};
    QString text = d_->userInfo.value(LocalizedDescriptionKey).toString();
    if (!text.isEmpty())
        return text;
    // userCancelled stores no description, so its text is made here, on reading.
    if (is(CocoaErrorDomain, UserCancelledError))
        return Tr::tr("The operation was cancelled.");
    return Tr::tr("The operation couldn’t be completed. (%1 error %2.)").arg(d_->domain).arg(d_->code);
}

QString Error::localizedFailureReason() const { return userInfoValue(LocalizedFailureReasonErrorKey).toString(); }
QString Error::localizedRecoverySuggestion() const { return userInfoValue(LocalizedRecoverySuggestionErrorKey).toString(); }
QStringList Error::localizedRecoveryOptions() const { return userInfoValue(LocalizedRecoveryOptionsErrorKey).toStringList(); }
RecoveryAttempter Error::recoveryAttempter() const { return d_ ? d_->attempter : RecoveryAttempter(); }
std::optional<Error> Error::underlyingError() const { return d_ ? d_->underlying : std::nullopt; }

bool Error::is(const QString& domain, int code) const
{
    return d_ && d_->code == code && d_->domain == domain;
}

// Tests this error first and then each underlying one in turn, ending at a missing or null error.
bool Error::hasUnderlyingErrorDomain(const QString& domain, int code) const
{
    for (const Error* e = this; e && !e->isNull();) {
        if (e->is(domain, code))
            return true;
        e = e->d_->underlying ? &*e->d_->underlying : nullptr;
    }
    return false;
}

// An invalid value removes the key. For UnderlyingErrorKey, a value that yields no error clears
// the underlying one. On a null error the copy starts from empty Data, so the result is no longer
// null but has an empty domain and code 0.
Error Error::withUserInfoValue(const QString& key, const QVariant& value) const
{
    auto d = std::make_shared<Data>(d_ ? *d_ : Data());
    if (key == UnderlyingErrorKey) {
        d->underlying = value.metaType() == QMetaType::fromType<Error>() ? std::optional<Error>(value.value<Error>())
                                                                           : fromPropertyList(value);
    } else if (value.isValid()) {
        d->userInfo.insert(key, value);
    } else {
        d->userInfo.remove(key);
    }
    Error e;
    e.d_ = std::move(d);
    return e;
}

Error Error::withUnderlyingError(const Error& underlying) const
{
    auto d = std::make_shared<Data>(d_ ? *d_ : Data());
    // A null argument clears the underlying error instead of putting a null one in the chain.
    d->underlying = underlying.isNull() ? std::nullopt : std::optional<Error>(underlying);
    Error e;
    e.d_ = std::move(d);
    return e;
}

// The options go into the user info and so are written by toPropertyList; the attempter is not, so
// an error read back has none.
Error Error::withRecovery(const QStringList& options, RecoveryAttempter attempter) const
{
    auto d = std::make_shared<Data>(d_ ? *d_ : Data());
    d->userInfo.insert(LocalizedRecoveryOptionsErrorKey, options);
    d->attempter = std::move(attempter);
    Error e;
    e.d_ = std::move(d);
    return e;
}

namespace {
// Values a property list can hold; anything else is dropped from the stored form.
bool isPlainValue(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QString: case QMetaType::Bool: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QStringList:
        return true;
    // Lists and maps are judged whole: one unsuitable element at any depth rules out the entire
    // entry.
    case QMetaType::QVariantList:
        for (const QVariant& e : v.toList())
            if (!isPlainValue(e))
                return false;
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            if (!isPlainValue(*it))
                return false;
        return true;
    }
    default:
        return false;
    }
}
} // namespace

QVariantMap Error::toPropertyList() const
{
    QVariantMap plist;
    if (!d_)
        return plist;
    plist.insert(QStringLiteral("domain"), d_->domain);
    plist.insert(QStringLiteral("code"), d_->code);
    QVariantMap info;
    for (auto it = d_->userInfo.begin(); it != d_->userInfo.end(); ++it)
        if (isPlainValue(*it))
            info.insert(it.key(), *it);
    // Stored under the key the constructor looks for, so that reading the map restores the chain.
    if (d_->underlying)
        info.insert(UnderlyingErrorKey, d_->underlying->toPropertyList());
    if (!info.isEmpty())
        plist.insert(QStringLiteral("userInfo"), info);
    return plist;
}

std::optional<Error> Error::fromPropertyList(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap plist = value.toMap();
    const QVariant domain = plist.value(QStringLiteral("domain"));
    const QVariant code = plist.value(QStringLiteral("code"));
    if (domain.metaType().id() != QMetaType::QString || domain.toString().isEmpty())
        return std::nullopt;
    bool ok = false;
    // A missing code leaves ok false; numeric text such as "12" is accepted.
    const int codeValue = code.toInt(&ok);
    if (!ok)
        return std::nullopt;
    const QVariant info = plist.value(QStringLiteral("userInfo"));
    if (info.isValid() && info.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    // The constructor takes a nested underlying error out of info by calling back into this
    // function, one level at a time. A missing userInfo becomes an empty map.
    return Error(domain.toString(), codeValue, info.toMap());
}

QString Error::debugDescription() const
{
    if (!d_)
        return QStringLiteral("<no error>");
    QString text = QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(d_->domain).arg(d_->code).arg(localizedDescription());
    // Recursion nests the chain: the text of each underlying error stands in braces inside that of
    // the error above it.
    if (d_->underlying)
        text += QStringLiteral(" UnderlyingError={%1}").arg(d_->underlying->debugDescription());
    return text;
}

// The fixed false lets a failing function store its error and return in one statement. outError
// may be null when the caller wants no details.
bool setError(Error* outError, const Error& error)
{
    if (outError)
        *outError = error;
    return false;
}

} // namespace platform
