/*
 * Converts between property-list bytes, XML or binary, and QVariant trees, by way of libplist.
 * Reading runs in a fixed order: size checks, a check of the raw bytes (XmlChecker, or
 * BinaryPropertyList::validate for binary), parsing in the C locale, then fromNode, which turns
 * the libplist tree into QVariants. Writing goes the other way: normalize reduces a value to eight
 * types or refuses it, toNode builds a tree from the result, and libplist encodes that.
 * MaximumDepth bounds the walks in both directions. A failure comes back as an empty optional or
 * false, with the reason in the caller's Error.
 */
#include "Platform/PropertyList.h"

#include "Platform/AtomicFile.h"
#include "Platform/BinaryPropertyList.h"
#include "Platform/RegularFile.h"
#include "Platform/Tr.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

// Deep enough for any real document; shallow enough that the recursive walks
// here and in libplist stay far from the end of the stack.
constexpr int MaximumDepth = 256;
// libplist takes 32-bit lengths.
constexpr qsizetype MaximumInputSize = std::numeric_limits<qint32>::max();

// Property-list dates are counted from this instant. It is in UTC, so msecsTo and addMSecs count
// elapsed time whatever zone the other date is in.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// Frees a node with all its children, so a PlistPtr may hold a root but not a node that already
// belongs to an array or dictionary. plist_t is a void pointer, hence the unique_ptr over void.
struct PlistDeleter {
    void operator()(plist_t p) const
    {
        if (p)
            plist_free(p);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist reads and writes numbers with the C library, which follows the
// process's locale (Qt sets it from the environment): in a German session
// "2.5" would read back as 2. Its calls run in the C locale on this thread.
class CLocaleScope {
public:
    CLocaleScope()
    {
        // Created once and kept for the life of the process. If newlocale fails, previous_ stays
        // null, the destructor restores nothing, and the calls run in whatever locale the thread
        // has.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (c)
            previous_ = uselocale(c);
    }
    ~CLocaleScope()
    {
        // For a thread without a locale of its own uselocale returned LC_GLOBAL_LOCALE, which is
        // not null, so null here means that no switch was made.
        if (previous_)
            uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_ = locale_t(nullptr);
};

// The description is the general message for the user; `reason` says what is wrong with this
// input.
Error corruptError(const QString& reason)
{
    return Error(CocoaErrorDomain, PropertyListReadCorruptError,
                 {{LocalizedDescriptionKey, Tr::tr("The data couldn’t be read because it isn’t in the correct format.")},
                  {LocalizedFailureReasonErrorKey, reason}});
}

Error invalidValueError(const QString& reason)
{
    return Error(CocoaErrorDomain, PropertyListWriteInvalidError,
                 {{LocalizedDescriptionKey, Tr::tr("The data couldn’t be written because it isn’t in the correct format.")},
                  {LocalizedFailureReasonErrorKey, reason}});
}

// ---- reading ---------------------------------------------------------------

struct ReadState {
    Error* outError = nullptr;
    // Set when fromNode meets a node beyond MaximumDepth; read then leaves the tree unfreed.
    bool tooDeep = false;
};

bool corrupt(ReadState& state, const QString& reason)
{
    return setError(state.outError, corruptError(reason));
}

// libplist gives a date as whole seconds truncated toward zero and the
// fraction as a positive count of microseconds, so within the second before
// the reference date the sign is lost: the date's own encoding has it.
bool dateIsBeforeReference(plist_t node)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    // Encodes the one node as a document of its own, so its double starts at byte 9, and the top
    // bit of that byte is the sign. Half a second before the reference date is -0.5, whose first
    // byte is 0xBF, with the bit set; +0.5 starts with 0x3F.
    plist_to_bin(node, &bytes, &length);
    // "bplist00", then the one object: marker 0x33 and a big-endian double.
    const bool before = bytes && length > 9 && static_cast<unsigned char>(bytes[8]) == 0x33
                        && (static_cast<unsigned char>(bytes[9]) & 0x80) != 0;
    plist_to_bin_free(bytes);
    return before;
}

// Strict UTF-8 that keeps a leading U+FEFF (QString::fromUtf8 drops it).
std::optional<QString> textFromUtf8(const char* text, qsizetype length)
{
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
    // back for a next call that never comes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString result = decoder.decode(QByteArrayView(text, length));
    // decode() returns a lazy object, and the conversion to QString above is what runs the
    // decoder, so the error flag means something only from here on.
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

// Turns a node and everything below it into a QVariant. The first failure stops the walk: its
// reason goes to state.outError, and the levels above pass the empty optional on without writing
// another error. The root has depth 0, so a node at depth 256 is accepted and one at 257 is not.
std::optional<QVariant> fromNode(plist_t node, int depth, ReadState& state)
{
    if (depth > MaximumDepth) {
        state.tooDeep = true;
        corrupt(state, Tr::tr("The property list is nested too deeply."));
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer as 64 bits; negative ones arrive in two's
        // complement. The checks before parsing refused those that do not fit.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast reads two's complement back: 0xFFFFFFFFFFFFFFFF becomes -1.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text)
            return QVariant(QString());
        // The library's length counts bytes beyond a NUL while strlen stops at it, so a difference
        // means there is one inside. normalize refuses such strings too.
        if (std::strlen(text) != length) {
            corrupt(state, Tr::tr("A string holds a NUL character."));
            return std::nullopt;
        }
        auto string = textFromUtf8(text, qsizetype(length));
        if (!string) {
            corrupt(state, Tr::tr("A string is not valid UTF-8."));
            return std::nullopt;
        }
        return QVariant(*string);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QVariant(bytes ? QByteArray(bytes, static_cast<qsizetype>(length)) : QByteArray());
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Rounded: 0.1 s is stored as 0.0999999… and would lose a millisecond.
        const qint64 fraction = qRound64(usec / 1000.0);
        // A date 1.5 s before the reference arrives as sec -1 and usec 500000 and becomes -1000 -
        // 500 = -1500 ms. At 0.5 s before, sec is 0 and carries no sign, and only then is the node
        // encoded to find it.
        const bool before = sec < 0 || (sec == 0 && usec != 0 && dateIsBeforeReference(node));
        return QVariant(referenceDate().addMSecs(qint64(sec) * 1000 + (before ? -fraction : fraction)));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(static_cast<qsizetype>(count));
        for (uint32_t i = 0; i < count; ++i) {
            plist_t item = plist_array_get_item(node, i);
            if (!item) {
                corrupt(state, Tr::tr("An array has a missing element."));
                return std::nullopt;
            }
            auto value = fromNode(item, depth + 1, state);
            if (!value)
                return std::nullopt;
            list.append(std::move(*value));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        // The iterator and the keys are allocated by libplist and freed here with free; the items
        // still belong to the tree.
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return QVariant(map);
        // Stays empty on failure, so that success and failure both leave the loop towards the one
        // place that frees the iterator.
        std::optional<QVariant> result;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            // A null key or item marks the end of the dictionary. This is the one exit from the
            // loop that yields a value.
            if (!key || !item) {
                std::free(key);
                result = QVariant(map);
                break;
            }
            const auto name = textFromUtf8(key, qsizetype(std::strlen(key)));
            std::free(key);
            if (!name) {
                corrupt(state, Tr::tr("A dictionary key is not valid UTF-8."));
                break;
            }
            auto value = fromNode(item, depth + 1, state);
            if (!value)
                break;
            // The map sorts by key, so the document's order is not kept, and a key met twice keeps
            // the later value.
            map.insert(*name, std::move(*value));
        }
        std::free(iter);
        return result;
    }
    case PLIST_UID:
        corrupt(state, Tr::tr("The property list holds an archived object reference."));
        return std::nullopt;
    default:
        corrupt(state, Tr::tr("The property list holds a value of unknown type."));
        return std::nullopt;
    }
}

// ---- writing ---------------------------------------------------------------

std::optional<QVariant> normalize(const QVariant& value, int depth, Error* outError)
{
    // A result holds nothing but Bool, LongLong, Double, QString, QByteArray, QDateTime,
    // QVariantList and QVariantMap, at every level. The switch in toNode depends on this, so a new
    // result type here needs a case there. One bad element fails the whole value.
    if (depth > MaximumDepth) {
        setError(outError, invalidValueError(Tr::tr("The value is nested too deeply.")));
        return std::nullopt;
    }
    // toNode hands strings and keys to libplist as C strings, which end at the first NUL: the rest
    // of the text would be lost without a word.
    auto checkString = [&](const QString& s) {
        if (s.contains(QChar(0))) {
            setError(outError, invalidValueError(Tr::tr("A string holds a NUL character.")));
            return false;
        }
        return true;
    };
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::Long: case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::UChar: case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // fromNode reads integers back as signed 64-bit numbers, so 9223372036854775807 is the
        // largest that survives; one more would come back as -9223372036854775808.
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            setError(outError, invalidValueError(Tr::tr("The integer %1 is too large.").arg(u)));
            return std::nullopt;
        }
        return QVariant(qint64(u));
    }
    case QMetaType::Double: case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString: {
        const QString s = value.toString();
        if (!checkString(s))
            return std::nullopt;
        return QVariant(s);
    }
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // msecsTo gives 0 for an invalid date, which would then be stored as the reference date
        // itself.
        if (!date.isValid()) {
            setError(outError, invalidValueError(Tr::tr("A date is not valid.")));
            return std::nullopt;
        }
        // libplist encodes dates as 32-bit seconds from 2001-01-01.
        const qint64 ms = referenceDate().msecsTo(date);
        // Rounds down, not toward zero, to get the same second as toNode: -1500 ms gives -((1500 +
        // 999) / 1000) = -2, and -1000 ms gives -1. Plain division would make -1500 ms second -1
        // and, at the lower limit, let through a date whose second no longer fits toNode's 32-bit
        // cast.
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        if (sec < std::numeric_limits<qint32>::min() || sec > std::numeric_limits<qint32>::max()) {
            setError(outError, invalidValueError(Tr::tr("The date %1 is out of the range a property list can hold.")
                                                     .arg(date.toString(Qt::ISODate))));
            return std::nullopt;
        }
        // In UTC, as fromNode returns dates, so one instant has one form whatever zone it came in.
        return QVariant(date.toUTC());
    }
    // Becomes a plain QVariantList, the form in which fromNode returns any array.
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList()) {
            if (!checkString(s))
                return std::nullopt;
            list.append(s);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        const QVariantList source = value.toList();
        list.reserve(source.size());
        for (const QVariant& item : source) {
            auto n = normalize(item, depth + 1, outError);
            if (!n)
                return std::nullopt;
            list.append(std::move(*n));
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap: case QMetaType::QVariantHash: {
        QVariantMap map;
        // Serves both kinds of map. A hash comes out as a sorted map, so the same contents reach
        // toNode in the same key order however the hash arranged them.
        auto add = [&](const QString& key, const QVariant& item) {
            if (!checkString(key))
                return false;
            auto n = normalize(item, depth + 1, outError);
            if (!n)
                return false;
            map.insert(key, std::move(*n));
            return true;
        };
        if (value.metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap source = value.toMap();
            for (auto it = source.begin(); it != source.end(); ++it)
                if (!add(it.key(), it.value()))
                    return std::nullopt;
        } else {
            const QVariantHash source = value.toHash();
            for (auto it = source.begin(); it != source.end(); ++it)
                if (!add(it.key(), it.value()))
                    return std::nullopt;
        }
        return QVariant(map);
    }
    default:
        // An invalid QVariant lands here too, also from inside a list or map: it is refused rather
        // than dropped, since a property list has no null.
        setError(outError, invalidValueError(value.isValid()
                                                 ? Tr::tr("A value of type %1 can’t be stored in a property list.")
                                                       .arg(QString::fromLatin1(value.metaType().name()))
                                                 : Tr::tr("An empty value can’t be stored in a property list.")));
        return std::nullopt;
    }
}

// `value` is normalized.
plist_t toNode(const QVariant& value)
{
    // The caller owns the returned tree. A child belongs to its container once it is added, so
    // freeing the root frees everything. Nothing is checked here: integer and date ranges and NULs
    // were settled by normalize.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::LongLong:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = referenceDate().msecsTo(value.toDateTime());
        // Splits the offset into a rounded-down second and a fraction of 0 to 999 ms, because
        // libplist adds the two. For -1500 ms the division gives sec -1 and rest -500, corrected
        // to -2 and 500, that is -2 + 0.5 s. The fraction is passed in microseconds.
        qint64 sec = ms / 1000;
        qint64 rest = ms % 1000;
        if (rest < 0) {
            sec -= 1;
            rest += 1000;
        }
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rest * 1000));
    }
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList())
            plist_array_append_item(array, toNode(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toNode(it.value()));
        return dict;
    }
    default:
        // normalize lets no other type through.
        Q_UNREACHABLE();
        return nullptr;
    }
}

// libplist 2.2 reads XML leniently: "010" as 8, an integer too large for 64
// bits as -1 or 1, a date it cannot parse or hold as 1970 or 1933, a key
// without a value as nothing, base64 it cannot decode as no data, "<key/>" as
// a string value; and it frees a deep tree recursively, so a deep enough
// document overflows the stack. This check reads the document the way libplist
// does (its tags, comments, CDATA, quotes in declarations), so it meets the
// elements libplist will meet, and refuses anything libplist would not read
// faithfully. It is stricter than libplist where a faithful writer never goes.
class XmlChecker {
public:
    // Keeps pointers into `data`, not a copy, so the bytes must outlive the checker.
    explicit XmlChecker(const QByteArray& data) : begin_(data.constData()), p_(begin_), end_(begin_ + data.size()) {}

    bool run();
    // What to tell the user when run returns false; empty after a successful run.
    QString reason;

private:
    enum class Kind { Dictionary, Array, Key, String, Integer, Real, True, False, Date, Data, Unknown };

    // Returns false so that a check can end with `return fail(...)`. Callers pass that false
    // straight up, so the first reason found is the one reported.
    bool fail(const QString& why)
    {
        reason = why;
        return false;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    void skipSpace()
    {
        while (p_ < end_ && isSpace(*p_))
            ++p_;
    }
    bool startsWith(std::string_view text) const
    {
        // The length is compared first, so that memcmp does not run past the end of the data.
        return size_t(end_ - p_) >= text.size() && std::memcmp(p_, text.data(), text.size()) == 0;
    }
    // Moves past the next `text` at or after `from`.
    bool skipPast(const char* from, std::string_view text)
    {
        // p_ moves only on a match. Callers pass a `from` beyond the opening marker, so in "<!-->"
        // the dashes that open the comment cannot also close it.
        for (const char* at = from; size_t(end_ - at) >= text.size(); ++at)
            if (std::memcmp(at, text.data(), text.size()) == 0) {
                p_ = at + text.size();
                return true;
            }
        return false;
    }
    // A quoted part of a declaration, as libplist skips it: to the next '"'.
    bool skipQuoted()
    {
        const char* close = static_cast<const char*>(std::memchr(p_ + 1, '"', size_t(end_ - p_ - 1)));
        // p_ stands on the opening quote. A '<' before the closing one is refused, since an
        // unpaired quote would otherwise swallow the elements up to the next quote in the
        // document.
        if (!close || std::memchr(p_ + 1, '<', size_t(close - p_ - 1)))
            return fail(Tr::tr("A quoted value in a declaration is damaged."));
        p_ = close + 1;
        return true;
    }
    bool skipProcessingInstruction();
    bool skipDoctype();
    bool skipPlistAttributes();
    bool content(std::string_view tag, Kind kind);
    bool checkEntities(const char* from, const char* to);
    bool checkInteger(const char* from, const char* to);
    bool checkReal(const char* from, const char* to);
    bool checkDate(const char* from, const char* to);
    bool checkData(const char* from, const char* to);

    // Names must match whole and in lower case. "plist" is not in the table because run deals with
    // that tag before it asks for a kind.
    static Kind kindOf(std::string_view name)
    {
        static const std::pair<std::string_view, Kind> kinds[] = {
            {"dict", Kind::Dictionary}, {"array", Kind::Array}, {"key", Kind::Key},   {"string", Kind::String},
            {"integer", Kind::Integer}, {"real", Kind::Real},   {"true", Kind::True}, {"false", Kind::False},
            {"date", Kind::Date},       {"data", Kind::Data},
        };
        for (const auto& [text, kind] : kinds)
            if (text == name)
                return kind;
        return Kind::Unknown;
    }

    const char* begin_;
    // The reading position, from begin_ up to and including end_. At end_ there is nothing to
    // read, so it has to be compared with end_ before it is dereferenced.
    const char* p_;
    const char* end_;
};

bool XmlChecker::skipProcessingInstruction()
{
    // libplist looks for "?>" from the '?' on, skipping double-quoted parts.
    for (;;) {
        if (end_ - p_ < 2)
            return fail(Tr::tr("A processing instruction is not closed."));
        if (p_[0] == '?' && p_[1] == '>') {
            p_ += 2;
            return true;
        }
        if (*p_ == '<')
            return fail(Tr::tr("A processing instruction is damaged."));
        if (*p_ == '"') {
            if (!skipQuoted())
                return false;
            continue;
        }
        ++p_;
    }
}

bool XmlChecker::skipDoctype()
{
    p_ += std::strlen("!DOCTYPE");
    while (p_ < end_) {
        switch (*p_) {
        case '"':
            if (!skipQuoted())
                return false;
            continue;
        case '[':
            // With no internal subset accepted, the predefined names and numeric references are
            // the only entities checkEntities has to know.
            return fail(Tr::tr("The document declares its own entities."));
        case '<':
            return fail(Tr::tr("The document type declaration is damaged."));
        case '>':
            ++p_;
            return true;
        default:
            ++p_;
        }
    }
    return fail(Tr::tr("The document type declaration is not closed."));
}

bool XmlChecker::skipPlistAttributes()
{
    // As libplist: to the next '<' or '>' outside double quotes.
    while (p_ < end_ && *p_ != '<' && *p_ != '>') {
        if (*p_ == '"') {
            if (!skipQuoted())
                return false;
            continue;
        }
        ++p_;
    }
    // p_[-1] is readable because the element's name stands before it. A slash right before the '>'
    // means an empty plist element, which holds no value.
    if (p_ == end_ || *p_ != '>' || p_[-1] == '/')
        return fail(Tr::tr("The plist element is damaged."));
    ++p_;
    return true;
}

// Accepts the five predefined names and numeric references to real characters. "&#x41;" is
// hexadecimal with the digits "41", so its value is 4 * 16 + 1 = 65. The search resumes after each
// semicolon, so text produced by an entity is not itself read as one.
bool XmlChecker::checkEntities(const char* from, const char* to)
{
    for (const char* at = static_cast<const char*>(std::memchr(from, '&', size_t(to - from))); at;
         at = static_cast<const char*>(std::memchr(at, '&', size_t(to - at)))) {
        const char* semicolon = static_cast<const char*>(std::memchr(at, ';', size_t(to - at)));
        if (!semicolon)
            return fail(Tr::tr("A string holds an “&” that starts no entity."));
        const std::string_view name(at + 1, size_t(semicolon - at - 1));
        at = semicolon + 1;
        if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
            continue;
        const bool hex = name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X');
        // The min keeps the start within the name: for "&;" the name is empty, and substr would
        // throw for a start of 1.
        const std::string_view digits = name.substr(std::min<size_t>(name.size(), hex ? 2 : 1));
        quint64 value = 0;
        // Eight digits are enough for the highest character, 10FFFF, and too few for `value` to
        // overflow.
        bool ok = !name.empty() && name[0] == '#' && !digits.empty() && digits.size() <= 8;
        for (char c : digits) {
            const int d = c >= '0' && c <= '9' ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            ok = ok && d >= 0;
            value = value * (hex ? 16 : 10) + quint64(std::max(d, 0));
        }
        if (!ok)
            return fail(Tr::tr("A string holds an unknown entity."));
        if (value == 0)
            return fail(Tr::tr("A string holds a NUL character."));
        // D800 to DFFF are halves of UTF-16 pairs and not characters, and Unicode ends at 10FFFF.
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return fail(Tr::tr("A string holds a character reference to no character."));
    }
    return true;
}

bool XmlChecker::checkInteger(const char* from, const char* to)
{
    const char* at = from;
    const bool negative = at < to && *at == '-';
    if (at < to && (*at == '-' || *at == '+'))
        ++at;
    // libplist reads with base 0: "0x" is hexadecimal and a leading 0 octal.
    const bool hex = to - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X');
    if (hex)
        at += 2;
    const char* digits = at;
    // The signed 64-bit range: a negative number may reach 2^63, a positive one 2^63 - 1.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 value = 0;
    bool overflow = false;
    for (; at < to; ++at) {
        const char c = *at;
        const int d = c >= '0' && c <= '9' ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        const unsigned base = hex ? 16 : 10;
        // Tests before multiplying, as the product itself could wrap. With the limit
        // 9223372036854775807 and 922337203685477580 read so far, a 7 gives (limit - 7) / 10 =
        // 922337203685477580 and is taken; an 8 gives 922337203685477579 and overflows. The loop
        // still goes on to the last digit, so that text which is no number at all is reported as
        // that.
        if (value > (limit - quint64(d)) / base)
            overflow = true;
        else
            value = value * base + quint64(d);
    }
    const char* rest = at;
    while (at < to && isSpace(*at))
        ++at;
    if (rest == digits || at != to)
        return fail(Tr::tr("An integer is not a number."));
    // A single 0 passes. Leading zeros after "0x" pass as well, since the prefix has already fixed
    // the base.
    if (!hex && rest - digits > 1 && *digits == '0')
        return fail(Tr::tr("An integer has a leading zero."));
    if (overflow)
        return fail(Tr::tr("An integer does not fit in 64 bits."));
    return true;
}

bool XmlChecker::checkReal(const char* from, const char* to)
{
    // content has skipped the leading white space, so trimming the end leaves the bare number.
    while (to > from && isSpace(to[-1]))
        --to;
    const char* at = from;
    if (at < to && (*at == '-' || *at == '+'))
        ++at;
    // The words strtod knows, in any letter case and with or without a sign.
    const QByteArray word = QByteArray(at, to - at).toLower();
    if (word == "nan" || word == "inf" || word == "infinity")
        return true;
    auto digits = [&] {
        const char* start = at;
        while (at < to && *at >= '0' && *at <= '9')
            ++at;
        return at - start;
    };
    // Digits may stand on either side of the point: "5." and ".5" pass, a lone "." does not. An
    // exponent needs at least one digit of its own.
    qsizetype mantissa = digits();
    if (at < to && *at == '.') {
        ++at;
        mantissa += digits();
    }
    bool ok = mantissa > 0;
    if (ok && at < to && (*at == 'e' || *at == 'E')) {
        ++at;
        if (at < to && (*at == '-' || *at == '+'))
            ++at;
        ok = digits() > 0;
    }
    if (!ok || at != to)
        return fail(Tr::tr("A real number is not a number."));
    return true;
}

bool XmlChecker::checkDate(const char* from, const char* to)
{
    // libplist parses "%Y-%m-%dT%H:%M:%SZ" from at most 31 characters, else reads 1970.
    auto number = [&](qsizetype at, qsizetype width) {
        int value = 0;
        for (qsizetype i = at; i < at + width; ++i) {
            // A sign or space counts as a wrong character too. The -1 is no valid month, day,
            // hour, minute or second, so QDate or QTime refuses it below.
            if (from[i] < '0' || from[i] > '9')
                return -1;
            value = value * 10 + (from[i] - '0');
        }
        return value;
    };
    const qsizetype length = to - from;
    // The length test has to come first: the fixed positions may be read only when 20 characters
    // are there.
    bool ok = length >= 20 && length < 32 && from[4] == '-' && from[7] == '-' && from[10] == 'T' && from[13] == ':'
              && from[16] == ':' && from[19] == 'Z';
    // Only white space may follow the 'Z'. The min keeps the start from passing `to` when the text
    // is shorter than 20 characters.
    for (const char* at = from + std::min<qsizetype>(length, 20); at < to; ++at)
        ok = ok && isSpace(*at);
    if (!ok)
        return fail(Tr::tr("A date is not in the form 2001-01-01T00:00:00Z."));
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // The year needs a test of its own because QDate accepts negative years and would take -1 as
    // one.
    if (number(0, 4) < 0 || !date.isValid() || !time.isValid())
        return fail(Tr::tr("A date is not in the form 2001-01-01T00:00:00Z."));
    // The range normalize enforces for writing: 32-bit seconds, about 68 years either side of
    // 2001.
    const qint64 seconds = referenceDate().secsTo(QDateTime(date, time, Qt::UTC));
    if (seconds < std::numeric_limits<qint32>::min() || seconds > std::numeric_limits<qint32>::max())
        return fail(Tr::tr("A date is out of the range a property list can hold."));
    return true;
}

bool XmlChecker::checkData(const char* from, const char* to)
{
    // White space may stand anywhere, and padding counts towards the groups of four: "QUI=" has
    // count 4 and padding 1. After the first '=' a letter fails. An empty element passes with
    // count 0.
    qsizetype count = 0, padding = 0;
    for (const char* at = from; at < to; ++at) {
        const char c = *at;
        if (isSpace(c))
            continue;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (c == '=')
            ++padding;
        else if (!letter || padding)
            return fail(Tr::tr("A data element is not valid base64."));
        ++count;
    }
    if (count % 4 != 0 || padding > 2)
        return fail(Tr::tr("A data element is not valid base64."));
    return true;
}

// The text of a leaf element up to its closing tag, read as libplist reads it:
// text parts, comments and CDATA sections, then "</tag", white space and ">".
bool XmlChecker::content(std::string_view tag, Kind kind)
{
    // In a string or key white space belongs to the value; for the other kinds it is skipped
    // before the text.
    const bool textual = kind == Kind::String || kind == Kind::Key;
    if (!textual)
        skipSpace();
    const char* textBegin = p_;
    const char* textEnd = p_;
    // The number of text runs met. A kind that is not text has at most one, since comments and
    // CDATA sections are refused there, so textBegin to textEnd is then its whole text.
    int parts = 0;
    for (;;) {
        const char* start = p_;
        const char* open = static_cast<const char*>(std::memchr(p_, '<', size_t(end_ - p_)));
        // Two bytes are needed, because the character after the '<' is read below.
        if (!open || end_ - open < 2)
            return fail(Tr::tr("An element is not closed."));
        if (open > start) {
            // Entities are checked in the plain runs only; inside a CDATA section an '&' stands
            // for itself.
            if (textual && !checkEntities(start, open))
                return false;
            textBegin = parts == 0 ? start : textBegin;
            textEnd = open;
            ++parts;
        }
        p_ = open + 1;
        if (*p_ == '/')
            break;
        if (*p_ != '!')
            return fail(Tr::tr("An element stands inside a value."));
        if (!textual)
            return fail(Tr::tr("A comment or CDATA section stands inside a value that is not text."));
        if (startsWith("!--")) {
            if (!skipPast(p_ + 3, "-->"))
                return fail(Tr::tr("A comment is not closed."));
        } else if (startsWith("![CDATA[")) {
            if (!skipPast(p_ + 8, "]]>"))
                return fail(Tr::tr("A CDATA section is not closed."));
        } else {
            return fail(Tr::tr("A declaration stands inside a value."));
        }
    }
    ++p_;
    if (!startsWith(tag))
        return fail(Tr::tr("A closing tag does not match its element."));
    // So far the tag has matched only as a prefix. The test for '>' below turns away a longer
    // name, such as "keys" where "key" is open.
    p_ += tag.size();
    skipSpace();
    if (p_ == end_ || *p_ != '>')
        return fail(Tr::tr("A closing tag is damaged."));
    ++p_;

    const char* from = textBegin;
    const char* to = parts ? textEnd : textBegin;
    switch (kind) {
    case Kind::Integer:
        return parts ? checkInteger(from, to) : fail(Tr::tr("An integer is empty."));
    case Kind::Real:
        return parts ? checkReal(from, to) : fail(Tr::tr("A real number is empty."));
    case Kind::Date:
        return parts ? checkDate(from, to) : fail(Tr::tr("A date is empty."));
    case Kind::Data:
        // Without text the range is empty, which is valid as empty data, whereas a number or date
        // must have text.
        return checkData(from, to);
    case Kind::True:
    case Kind::False:
        return std::all_of(from, to, isSpace) || fail(Tr::tr("A boolean element holds text."));
    // Strings and keys had their entities checked run by run in the loop above.
    default:
        return true;
    }
}

bool XmlChecker::run()
{
    // A NUL byte is never XML; libplist would cut the text there.
    if (std::memchr(begin_, 0, size_t(end_ - begin_)))
        return fail(Tr::tr("The property list holds a NUL character."));
    // One open container. haveKey matters for dictionaries: a key sets it, the value after it
    // clears it, and it must be clear when the next key or the closing tag comes.
    struct Level {
        bool dictionary;
        bool haveKey;
    };
    // The open containers, innermost last. They are kept in a vector instead of by recursion, so a
    // deep document uses no extra stack here.
    std::vector<Level> open;
    // plistOpen stays true after the closing tag, which is how a second plist element is
    // recognized. haveRoot is set when the first value begins.
    bool plistOpen = false, plistClosed = false, haveRoot = false;
    for (;;) {
        skipSpace();
        if (p_ == end_)
            break;
        if (*p_ != '<' || end_ - p_ < 2)
            return fail(Tr::tr("The document holds text outside the elements."));
        ++p_;
        if (*p_ == '?') {
            if (!skipProcessingInstruction())
                return false;
            continue;
        }
        if (*p_ == '!') {
            if (startsWith("!--")) {
                if (!skipPast(p_ + 3, "-->"))
                    return fail(Tr::tr("A comment is not closed."));
            } else if (startsWith("!DOCTYPE") && !plistOpen && !haveRoot) {
                if (!skipDoctype())
                    return false;
            } else {
                return fail(Tr::tr("The document holds a declaration property lists do not have."));
            }
            continue;
        }
        const bool closing = *p_ == '/';
        if (closing)
            ++p_;
        const char* nameBegin = p_;
        // A character other than a to z ends the name; it must then be white space, '/' or '>' to
        // pass the tests below, so "Dict" fails as a damaged tag.
        while (p_ < end_ && *p_ >= 'a' && *p_ <= 'z')
            ++p_;
        const std::string_view name(nameBegin, size_t(p_ - nameBegin));

        if (name == "plist" && !closing) {
            if (plistOpen || haveRoot)
                return fail(Tr::tr("The document holds a second plist element."));
            // The '/' is let through here for skipPlistAttributes to judge.
            if (p_ == end_ || !(isSpace(*p_) || *p_ == '>' || *p_ == '/'))
                return fail(Tr::tr("The document holds an element property lists do not have."));
            if (!skipPlistAttributes())
                return false;
            plistOpen = true;
            continue;
        }
        // Other tags carry no attributes: the name, white space, an empty element's '/', '>'.
        skipSpace();
        const bool empty = !closing && p_ < end_ && *p_ == '/';
        if (empty)
            ++p_;
        if (p_ == end_ || *p_ != '>')
            return fail(Tr::tr("An element’s tag is damaged."));
        ++p_;

        if (closing) {
            if (name == "plist") {
                // A plist element without a value fails here, as haveRoot is still false.
                if (!plistOpen || plistClosed || !haveRoot || !open.empty())
                    return fail(Tr::tr("The plist element is closed out of place."));
                plistClosed = true;
                continue;
            }
            const Kind kind = kindOf(name);
            // content consumes the closing tags of leaf elements, so only a dict or array can
            // rightly be closed here, and it must be the innermost open one.
            if ((kind != Kind::Dictionary && kind != Kind::Array) || open.empty()
                || open.back().dictionary != (kind == Kind::Dictionary))
                return fail(Tr::tr("A closing tag does not match its element."));
            if (open.back().haveKey)
                return fail(Tr::tr("A dictionary key has no value."));
            open.pop_back();
            continue;
        }
        // Catches a second value beside the root as well as one after the end of the plist
        // element.
        if (plistClosed || (haveRoot && open.empty()))
            return fail(Tr::tr("The document holds more than one value."));
        const Kind kind = kindOf(name);
        if (kind == Kind::Unknown)
            return fail(Tr::tr("The document holds an element property lists do not have."));
        if (kind == Kind::Key) {
            if (open.empty() || !open.back().dictionary)
                return fail(Tr::tr("A key stands outside a dictionary."));
            if (open.back().haveKey)
                return fail(Tr::tr("A dictionary key has no value."));
            if (empty) // libplist would read it as a string value
                return fail(Tr::tr("A key element is empty."));
            // Reads on through the closing tag, so the loop next meets what should be the key's
            // value.
            if (!content(name, kind))
                return false;
            open.back().haveKey = true;
            continue;
        }
        if (!open.empty() && open.back().dictionary) {
            if (!open.back().haveKey)
                return fail(Tr::tr("A dictionary value has no key."));
            // The value uses up the key. This happens before a container is pushed, so when that
            // container closes, the dictionary around it is ready for its next key.
            open.back().haveKey = false;
        }
        // The number of open containers is this value's depth, counted as fromNode counts it: a
        // value inside 256 containers passes, one inside 257 does not.
        if (int(open.size()) > MaximumDepth)
            return fail(Tr::tr("The property list is nested too deeply."));
        haveRoot = true;
        if (kind == Kind::Dictionary || kind == Kind::Array) {
            // An empty container has no closing tag to come, so it is not pushed.
            if (!empty)
                open.push_back({kind == Kind::Dictionary, false});
            continue;
        }
        if (empty) {
            // An empty string, data or boolean element is a whole value; a number or date has no
            // meaning without text.
            if (kind == Kind::Integer || kind == Kind::Real || kind == Kind::Date)
                return fail(Tr::tr("A number or date element is empty."));
            continue;
        }
        if (!content(name, kind))
            return false;
    }
    // A root value without a plist element around it is accepted, but a plist element that was
    // opened must also have been closed.
    if (!haveRoot || !open.empty() || (plistOpen && !plistClosed))
        return fail(Tr::tr("The property list is incomplete."));
    return true;
}

bool looksLikeBinary(const QByteArray& data)
{
    // Other versions of the binary format do not match. They go to the XML check, which refuses
    // them at the first character because it is not '<'.
    return data.startsWith("bplist00");
}

} // namespace

std::optional<QVariant> PropertyList::read(const QByteArray& data, PropertyListFormat* outFormat, Error* outError)
{
    if (data.isEmpty()) {
        setError(outError, corruptError(Tr::tr("The data is empty.")));
        return std::nullopt;
    }
    // Keeps the casts to uint32_t below from cutting the length short.
    if (data.size() > MaximumInputSize) {
        setError(outError, corruptError(Tr::tr("The data is too large.")));
        return std::nullopt;
    }
    const bool binary = looksLikeBinary(data);
    if (binary) {
        QString reason;
        // Takes the same depth limit as XmlChecker and fromNode, so that all three agree on what
        // is too deep.
        if (!BinaryPropertyList::validate(data, MaximumDepth, &reason)) {
            setError(outError, corruptError(reason));
            return std::nullopt;
        }
    } else {
        XmlChecker checker(data);
        if (!checker.run()) {
            setError(outError, corruptError(checker.reason));
            return std::nullopt;
        }
    }
    plist_t raw = nullptr;
    {
        // The scope closes right after parsing, so fromNode and the translated messages run in the
        // session's own locale.
        CLocaleScope cLocale;
        if (binary)
            plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &raw);
        else
            plist_from_xml(data.constData(), static_cast<uint32_t>(data.size()), &raw);
    }
    PlistPtr root(raw);
    // Success is judged by whether a tree came back; the return codes are not looked at.
    if (!root) {
        setError(outError, corruptError(binary ? Tr::tr("The binary property list is damaged.")
                                               : Tr::tr("The data is not a property list.")));
        return std::nullopt;
    }
    ReadState state {outError};
    auto value = fromNode(root.get(), 0, state);
    // The checks above refuse deep input before libplist builds it. Should one
    // ever miss, libplist's recursive free could overflow the stack on the
    // tree: it is left unfreed instead.
    if (state.tooDeep)
        (void)root.release();
    // outFormat is written only when there is a value, so after a failed read it keeps what the
    // caller had in it.
    if (value && outFormat)
        *outFormat = binary ? PropertyListFormat::Binary : PropertyListFormat::XML;
    return value;
}

std::optional<QVariantMap> PropertyList::readDictionary(const QByteArray& data, PropertyListFormat* outFormat, Error* outError)
{
    auto value = read(data, outFormat, outError);
    if (!value)
        return std::nullopt;
    // fromNode returns every dictionary as a QVariantMap, so one type test is enough.
    if (value->metaType().id() != QMetaType::QVariantMap) {
        setError(outError, corruptError(Tr::tr("The property list is not a dictionary.")));
        return std::nullopt;
    }
    return value->toMap();
}

// The first step of write on its own: tells whether a value can be stored, and in what form,
// without encoding it.
std::optional<QVariant> PropertyList::normalized(const QVariant& value, Error* outError)
{
    return normalize(value, 0, outError);
}

std::optional<QByteArray> PropertyList::write(const QVariant& value, PropertyListFormat format, Error* outError)
{
    // Has to come before toNode, which cannot report a bad value.
    auto plain = normalize(value, 0, outError);
    if (!plain)
        return std::nullopt;
    PlistPtr root(toNode(*plain));
    char* bytes = nullptr;
    uint32_t length = 0;
    QByteArray result;
    // Lasts until the return, so that real numbers are printed with a '.' in any session.
    CLocaleScope cLocale;
    if (format == PropertyListFormat::Binary) {
        plist_to_bin(root.get(), &bytes, &length);
        if (bytes)
            result = QByteArray(bytes, static_cast<qsizetype>(length));
        // The bytes have been copied into `result`, so libplist's buffer can go back through the
        // library's own function.
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml(root.get(), &bytes, &length);
        if (bytes)
            result = QByteArray(bytes, static_cast<qsizetype>(length));
        plist_to_xml_free(bytes);
    }
    // `bytes` stays null when the encoding fails. Even the smallest property list takes some
    // bytes, so an empty result can only mean failure.
    if (result.isEmpty()) {
        setError(outError, invalidValueError(Tr::tr("The property list could not be encoded.")));
        return std::nullopt;
    }
    return result;
}

std::optional<QVariant> PropertyList::readFile(const QString& path, PropertyListFormat* outFormat, Error* outError,
                                              qint64 sizeLimit)
{
    QByteArray data;
    if (!RegularFile::read(path, sizeLimit, &data, outError))
        return std::nullopt;
    // A separate Error, so that the path can be added before it reaches the caller.
    // RegularFile::read above reports its failures to outError directly.
    Error error;
    auto value = read(data, outFormat, &error);
    if (!value)
        setError(outError, error.withUserInfoValue(FilePathErrorKey, path));
    return value;
}

bool PropertyList::writeFile(const QString& path, const QVariant& value, PropertyListFormat format, Error* outError)
{
    // The value is encoded in full before the file is touched: one that cannot be stored leaves an
    // existing file as it was.
    auto data = write(value, format, outError);
    return data && AtomicFile::write(path, *data, outError);
}

// Renames the file to a free name beside it and returns that name: the path, ".corrupt-", the
// local time and, from the second try on, "-2" up to "-999". Because the new name is in the same
// directory, a plain rename is enough and no contents are copied.
std::optional<QString> PropertyList::moveFileAside(const QString& path, Error* outError)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path);
    int lastError = 0;
    for (int n = 1; n < 1000; ++n) {
        const QString aside = path + QStringLiteral(".corrupt-") + stamp + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        const QByteArray to = QFile::encodeName(aside);
        // Never over an existing name: an earlier damaged file stays as it is.
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) { // a file system without it
            struct stat st {};
            // lstat does not follow links, so a dangling symbolic link counts as an existing name
            // too. Setting errno makes this look like renameat2's own refusal, and the loop goes
            // on to the next number.
            if (::lstat(to.constData(), &st) == 0) {
                errno = EEXIST;
            } else {
                result = ::rename(from.constData(), to.constData());
            }
        }
        if (result == 0)
            return aside;
        // Saved at once, since later calls may change errno. Only a name already taken leads to
        // another try; any other error ends the loop. If all 999 names are taken, EEXIST is what
        // gets reported.
        lastError = errno;
        if (lastError != EEXIST)
            break;
    }
    const QString reason = QString::fromLocal8Bit(std::strerror(lastError));
    setError(outError, Error::make(CocoaErrorDomain, FileWriteUnknownError,
                                   Tr::tr("“%1” couldn’t be moved aside: %2.").arg(QFileInfo(path).fileName(), reason))
                           .withUserInfoValue(FilePathErrorKey, path)
                           .withUserInfoValue(LocalizedFailureReasonErrorKey, reason)
                           .withUnderlyingError(Error::make(POSIXErrorDomain, lastError, reason)));
    return std::nullopt;
}

} // namespace platform
