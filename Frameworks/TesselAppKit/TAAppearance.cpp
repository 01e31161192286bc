/*
 * Answers typed questions about a theme (numbers, colors, sizes, insets, fonts) by dotted key
 * path, from property lists named after a chain of class names. For each class name the switchable
 * directory is searched before the default one, and the first list holding a usable value wins.
 * Lists are read lazily on the first question, and answers are cached until the directory is
 * invalidated. A separate set of reference lists, read from the default directory alone, says what
 * type an undeclared key path has and which paths a theme is expected to hold. Problems met on the
 * way are logged and collected instead of stopping the caller.
 */
#include "TesselAppKit/TAAppearance.h"

#include "Platform/PropertyList.h"
#include "Platform/RegularFile.h"
#include "PlatformUI/UITr.h"
#include "TesselAppKit/TAColor.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <cmath>

// Qt's logging rules can filter the theme warnings by this name.
Q_LOGGING_CATEGORY(lcAppearance, "velloc.appearance")

namespace {

// Booleans and text are not numbers here, although QVariant would convert both: true does not
// become 1, and "12" is refused. Infinity and NaN are refused too, so callers get finite values.
std::optional<double> numberValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The numbers of "{a, b, …}" (braces optional), when there are exactly `count`.
std::optional<QList<double>> numbersInBraces(const QVariant& value, int count)
{
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    // A brace on one side alone is an error, while none at all is accepted: "{4, 8}" and "4, 8"
    // both give 4 and 8, but "{4, 8" gives nothing.
    QString text = value.toString().trimmed();
    if (text.startsWith(QLatin1Char('{')) != text.endsWith(QLatin1Char('}')))
        return std::nullopt;
    if (text.startsWith(QLatin1Char('{')))
        text = text.mid(1, text.size() - 2);
    // Empty parts are kept by the split, so "{4, }" has two parts and passes the count, then fails
    // below because the second is not a number.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return std::nullopt;
    QList<double> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const double d = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        numbers.append(d);
    }
    return numbers;
}

// Ten significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3. Values with more
// digits than that are rounded when written.
QString formatNumber(double d) { return QString::number(d, 'g', 10); }

// Walks nested dictionaries one name at a time: "a.b" in {a: {b: 3}} gives 3. A missing name, or a
// value that is not a dictionary before the last name, gives nothing. The result is raw, with no
// type checked.
std::optional<QVariant> lookup(const QVariantMap& map, const QString& keyPath)
{
    const QStringList parts = keyPath.split(QLatin1Char('.'));
    const QVariantMap* level = &map;
    QVariantMap nested;
    for (int i = 0; i < parts.size(); ++i) {
        const auto it = level->constFind(parts[i]);
        if (it == level->constEnd())
            return std::nullopt;
        if (i == parts.size() - 1)
            return *it;
        if (it->metaType().id() != QMetaType::QVariantMap)
            return std::nullopt;
        // From the second level on, the iterator points into nested itself. This works because
        // toMap() returns its own map before the assignment replaces the old one; the iterator
        // must not be used after this line.
        nested = it->toMap();
        level = &nested;
    }
    return std::nullopt;
}

// The type a built-in value shows it has.
std::optional<TAAppearanceValueType> inferredType(const QVariant& value)
{
    // The order of the tests matters for text: color, then two numbers, then four, and plain
    // string for whatever is left. "{4, 8}" is therefore a size and not a string, and text has
    // some type in every case, whereas a dictionary that is not a font has none.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return TAAppearanceValueType::Bool;
    case QMetaType::QVariantMap:
        if (TAFontDescriptor::fromPropertyList(value))
            return TAAppearanceValueType::FontDescriptor;
        return std::nullopt;
    case QMetaType::QString:
        if (TAColorFromPropertyListValue(value))
            return TAAppearanceValueType::Color;
        if (numbersInBraces(value, 2))
            return TAAppearanceValueType::Size;
        if (numbersInBraces(value, 4))
            return TAAppearanceValueType::EdgeInsets;
        return TAAppearanceValueType::String;
    default:
        if (numberValue(value))
            return TAAppearanceValueType::Number;
        return std::nullopt;
    }
}

// The fallback when no list holds a usable value. Each variant holds the same C++ type that a
// parsed value would, so the typed getters can unpack either without telling them apart.
QVariant emptyValue(TAAppearanceValueType type)
{
    switch (type) {
    case TAAppearanceValueType::Number:
        return 0.0;
    case TAAppearanceValueType::Color:
        return QColor(Qt::transparent);
    case TAAppearanceValueType::Size:
        return QSizeF(0, 0);
    case TAAppearanceValueType::EdgeInsets:
        return QVariant::fromValue(TAEdgeInsets{});
    case TAAppearanceValueType::Bool:
        return false;
    case TAAppearanceValueType::String:
        return QString();
    case TAAppearanceValueType::FontDescriptor:
        return QVariant::fromValue(TAFontDescriptor());
    }
    return {};
}

} // namespace

// These names are more than log text: validationErrorForExpectedTypeName compares against them to
// choose its message, so a name changed here must be changed there too, or the general message is
// used.
QString TAAppearanceValueTypeName(TAAppearanceValueType type)
{
    switch (type) {
    case TAAppearanceValueType::Number:
        return QStringLiteral("number");
    case TAAppearanceValueType::Color:
        return QStringLiteral("color");
    case TAAppearanceValueType::Size:
        return QStringLiteral("size");
    case TAAppearanceValueType::EdgeInsets:
        return QStringLiteral("edge insets");
    case TAAppearanceValueType::Bool:
        return QStringLiteral("boolean");
    case TAAppearanceValueType::String:
        return QStringLiteral("string");
    case TAAppearanceValueType::FontDescriptor:
        return QStringLiteral("font descriptor");
    }
    return {};
}

// Turns a raw property-list value into the C++ value for the given type, or nothing when it does
// not fit. There is no conversion between types: a Bool must be stored as a boolean, and a number
// is not accepted as a String.
std::optional<QVariant> TAAppearanceParseValue(const QVariant& value, TAAppearanceValueType type)
{
    switch (type) {
    case TAAppearanceValueType::Number:
        if (auto d = numberValue(value))
            return QVariant(*d);
        return std::nullopt;
    case TAAppearanceValueType::Color:
        if (auto c = TAColorFromPropertyListValue(value))
            return QVariant(*c);
        return std::nullopt;
    case TAAppearanceValueType::Size:
        // Negative extents are refused, so "{10, -1}" is not a size. Edge insets below have no
        // such limit and may be negative.
        if (auto n = numbersInBraces(value, 2); n && (*n)[0] >= 0 && (*n)[1] >= 0)
            return QVariant(QSizeF((*n)[0], (*n)[1]));
        return std::nullopt;
    case TAAppearanceValueType::EdgeInsets:
        if (auto n = numbersInBraces(value, 4))
            return QVariant::fromValue(TAEdgeInsets{(*n)[0], (*n)[1], (*n)[2], (*n)[3]});
        return std::nullopt;
    case TAAppearanceValueType::Bool:
        if (value.metaType().id() == QMetaType::Bool)
            return value;
        return std::nullopt;
    case TAAppearanceValueType::String:
        if (value.metaType().id() == QMetaType::QString)
            return value;
        return std::nullopt;
    case TAAppearanceValueType::FontDescriptor:
        if (auto d = TAFontDescriptor::fromPropertyList(value))
            return QVariant::fromValue(*d);
        return std::nullopt;
    }
    return std::nullopt;
}

// The reverse of TAAppearanceParseValue. The variant must already hold the C++ type that belongs
// to the type argument; another content would be converted or replaced by a default value, not
// reported.
QVariant TAAppearancePropertyListValue(const QVariant& typedValue, TAAppearanceValueType type)
{
    switch (type) {
    case TAAppearanceValueType::Number:
        return typedValue.toDouble();
    case TAAppearanceValueType::Color:
        return TAColorToString(typedValue.value<QColor>());
    case TAAppearanceValueType::Size: {
        const QSizeF s = typedValue.toSizeF();
        return QStringLiteral("{%1, %2}").arg(formatNumber(s.width()), formatNumber(s.height()));
    }
    case TAAppearanceValueType::EdgeInsets: {
        const auto i = typedValue.value<TAEdgeInsets>();
        // The order of the text is top, left, bottom, right, matching the order in which the
        // parser fills the insets. Insets of 1, 2, 3 and 4 are written as "{1, 2, 3, 4}".
        return QStringLiteral("{%1, %2, %3, %4}").arg(formatNumber(i.top), formatNumber(i.left), formatNumber(i.bottom), formatNumber(i.right));
    }
    case TAAppearanceValueType::Bool:
        return typedValue.toBool();
    case TAAppearanceValueType::String:
        return typedValue.toString();
    case TAAppearanceValueType::FontDescriptor:
        return typedValue.value<TAFontDescriptor>().propertyList();
    }
    return {};
}

std::optional<QVariantMap> TAAppearanceReadPropertyListFile(const QString& path, platform::Error* outError)
{
    QByteArray data;
    if (path.startsWith(QLatin1String(":/"))) {
        // A resource of the program: not outside input, and not a file RegularFile can open.
        QFile file(path);
        // Absence is told apart from damage because loadInto stays silent for a missing file and
        // reports the other errors.
        if (!file.exists()) {
            platform::setError(outError, platform::Error(platform::CocoaErrorDomain, platform::FileReadNoSuchFileError,
                                                         {{platform::FilePathErrorKey, path}}));
            return std::nullopt;
        }
        // The size is checked before anything is read, so an oversized resource is not loaded into
        // memory. It is reported with the same code as one that cannot be opened.
        if (file.size() > TAAppearance::MaximumPropertyListFileSize || !file.open(QIODevice::ReadOnly)) {
            platform::setError(outError, platform::Error(platform::CocoaErrorDomain, platform::FileReadCorruptFileError,
                                                         {{platform::FilePathErrorKey, path}}));
            return std::nullopt;
        }
        data = file.readAll();
    } else if (!platform::RegularFile::read(path, TAAppearance::MaximumPropertyListFileSize, &data, outError)) {
        return std::nullopt;
    }
    // The parser sees only bytes and cannot know where they came from, so its error is caught
    // locally and given the path before it is passed on.
    platform::Error error;
    auto map = platform::PropertyList::readDictionary(data, nullptr, &error);
    if (!map) {
        platform::setError(outError, error.withUserInfoValue(platform::FilePathErrorKey, path));
        return std::nullopt;
    }
    return map;
}

// ---- the appearance ------------------------------------------------------------

TAAppearance::TAAppearance(QStringList classNames) : classNames_(std::move(classNames)) {}

TAAppearance::~TAAppearance() = default;

// Declarations accumulate over calls, each remembering the class it was made for. When a key path
// is declared twice, declaredType finds the earlier one.
void TAAppearance::declareProperties(const QString& className, const QList<TAAppearanceKeyDeclaration>& declarations)
{
    for (const TAAppearanceKeyDeclaration& d : declarations)
        declarations_.append(Declaration{className, d});
}

// Appends at most one source, so the order of calls is the order of precedence. A list that is
// absent or unreadable adds nothing and the search simply goes on to the next.
void TAAppearance::loadInto(std::vector<Source>& into, const QString& directory, const QString& className) const
{
    // Without this an empty directory would make a path at the root of the file system.
    if (directory.isEmpty())
        return;
    const QString path = directory + QLatin1Char('/') + className + QStringLiteral(".plist");
    platform::Error error;
    auto values = TAAppearanceReadPropertyListFile(path, &error);
    if (values) {
        into.push_back(Source{path, className, *values});
        return;
    }
    // Most classes have no list in most folders; anything else is a damaged theme.
    if (!error.is(platform::CocoaErrorDomain, platform::FileReadNoSuchFileError)) {
        qCWarning(lcAppearance).noquote() << "Theme file" << path << "cannot be read:" << error.debugDescription();
        // The default directory is read both for sources() and for referenceSources(), so the same
        // damaged file can come by twice; it is listed once.
        if (!problems_.unreadableFiles.contains(path))
            problems_.unreadableFiles.append(path);
    }
}

const std::vector<TAAppearance::Source>& TAAppearance::sources() const
{
    // The flag is needed beside the vector because finding no list at all is a valid result: an
    // empty vector alone would cause the files to be tried again at every question. While
    // validating, the single list set by readOnlyPropertyListInDirectory stays in place.
    if (!sourcesLoaded_ && !validating_) {
        sourcesLoaded_ = true;
        sources_.clear();
        const QString switchable = directoryForSwitchablePropertyList();
        const QString defaults = defaultDirectory();
        // The class name outranks the directory: for names A, B the order is switchable A, default
        // A, switchable B, default B. A default value for A therefore beats a theme value for B.
        for (const QString& name : classNames_) {
            // When both directories are the same, the list is read once and not entered twice.
            if (switchable != defaults)
                loadInto(sources_, switchable, name);
            loadInto(sources_, defaults, name);
        }
    }
    return sources_;
}

// The built-in lists without the switchable ones, in the order of the class names. They are kept
// apart so that a theme cannot influence the types and key paths it is measured against.
const std::vector<TAAppearance::Source>& TAAppearance::referenceSources() const
{
    if (!referenceLoaded_) {
        referenceLoaded_ = true;
        reference_.clear();
        for (const QString& name : classNames_)
            loadInto(reference_, defaultDirectory(), name);
    }
    return reference_;
}

// Narrows the appearance to one list, so that a theme is judged by what it holds itself and not by
// the defaults behind it. The file is read before any state changes, so a failure leaves the
// appearance as it was. The reference lists remain available for types and required paths.
bool TAAppearance::readOnlyPropertyListInDirectory(const QString& directory, platform::Error* outError)
{
    const QString path = directory + QLatin1Char('/') + className() + QStringLiteral(".plist");
    auto values = TAAppearanceReadPropertyListFile(path, outError);
    if (!values)
        return false;
    validating_ = true;
    sourcesLoaded_ = true;
    sources_ = {Source{path, className(), *values}};
    return true;
}

void TAAppearance::invalidateDirectoryURLForSwitchablePlist()
{
    // The list under validation was set directly and does not come from the switchable directory;
    // dropping it would lose it.
    if (validating_)
        return;
    // All of this goes together. Cached values belong to the lists they came from, and if
    // reported_ outlived problems_, a problem still present after the change would be missing from
    // the new list.
    sourcesLoaded_ = false;
    referenceLoaded_ = false;
    sources_.clear();
    reference_.clear();
    problems_ = {};
    reported_.clear();
    cache_.clear();
}

std::optional<TAAppearanceValueType> TAAppearance::declaredType(const QString& keyPath) const
{
    for (const Declaration& d : declarations_)
        if (d.declaration.keyPath == keyPath)
            return d.declaration.type;
    return std::nullopt;
}

// A declaration comes first. Otherwise the type is inferred from the first reference list that
// holds the path, and from no later one, even if that value shows no known type. Taking the
// theme's own value would defeat the check: a width given as "wide" would count as a string and
// pass.
std::optional<TAAppearanceValueType> TAAppearance::typeForKeyPath(const QString& keyPath) const
{
    if (auto declared = declaredType(keyPath))
        return declared;
    for (const Source& source : referenceSources())
        if (auto raw = lookup(source.values, keyPath))
            return inferredType(*raw);
    return std::nullopt;
}

// The first source whose value parses as the type wins; a mistyped value is passed over, so a
// theme with "wide" for a width still gets the default's 12. With record set, mistyped and missing
// values are also logged and added to problems_, once each.
std::optional<QVariant> TAAppearance::typedValue(const QString& keyPath, TAAppearanceValueType type, bool record) const
{
    // Views read the same few key paths over and over: each is resolved once
    // per palette (the cache goes with the lists read).
    const QString cacheKey = QString::number(int(type)) + QLatin1Char(':') + keyPath;
    // An invalid variant in the cache stands for a known miss, which is different from no entry at
    // all.
    if (const auto it = cache_.constFind(cacheKey); it != cache_.constEnd())
        return it->isValid() ? std::optional<QVariant>(*it) : std::nullopt;
    for (const Source& source : sources()) {
        const auto raw = lookup(source.values, keyPath);
        if (!raw)
            continue;
        if (auto parsed = TAAppearanceParseValue(*raw, type)) {
            cache_.insert(cacheKey, *parsed);
            return parsed;
        }
        if (record) {
            // The file is part of this entry, so the same path mistyped in two lists is reported
            // for each. The bare key path is used below for a value found nowhere; both kinds
            // share reported_.
            const QString what = keyPath + QStringLiteral(" in ") + source.path;
            if (!reported_.contains(what)) {
                reported_.insert(what);
                problems_.mistypedKeyPaths.append(what);
                qCWarning(lcAppearance).noquote() << "Theme value" << keyPath << "in" << source.path << "is not a"
                                                  << TAAppearanceValueTypeName(type) << "; the default applies";
            }
        }
    }
    if (record && !reported_.contains(keyPath)) {
        reported_.insert(keyPath);
        problems_.missingKeyPaths.append(keyPath);
        qCWarning(lcAppearance).noquote() << "No theme value of type" << TAAppearanceValueTypeName(type) << "for" << keyPath
                                          << "in" << className();
    }
    // A miss is remembered only after it has been reported. If a quiet lookup stored it, a later
    // recording lookup would be answered from the cache and the missing path would not be
    // reported.
    if (record)
        cache_.insert(cacheKey, QVariant());
    return std::nullopt;
}

// The quiet lookup: the caller learns of a miss from the empty result, and nothing goes into
// problems().
std::optional<QVariant> TAAppearance::valueForKeyPath(const QString& keyPath, TAAppearanceValueType type) const
{
    return typedValue(keyPath, type, false);
}

// The basis of the typed getters below. They have no way to signal failure, so a miss is recorded
// and the type's empty value returned.
QVariant TAAppearance::valueOrEmpty(const QString& keyPath, TAAppearanceValueType type) const
{
    return typedValue(keyPath, type, true).value_or(emptyValue(type));
}

double TAAppearance::CGFloatForKeyPath(const QString& keyPath) const
{
    return valueOrEmpty(keyPath, TAAppearanceValueType::Number).toDouble();
}

// A missing color comes back as transparent, which is a valid QColor; isValid() does not reveal
// that the theme lacks it.
QColor TAAppearance::colorForKeyPath(const QString& keyPath) const
{
    return valueOrEmpty(keyPath, TAAppearanceValueType::Color).value<QColor>();
}

QSizeF TAAppearance::sizeForKeyPath(const QString& keyPath) const
{
    return valueOrEmpty(keyPath, TAAppearanceValueType::Size).toSizeF();
}

TAEdgeInsets TAAppearance::edgeInsetsForKeyPath(const QString& keyPath) const
{
    return valueOrEmpty(keyPath, TAAppearanceValueType::EdgeInsets).value<TAEdgeInsets>();
}

bool TAAppearance::boolForKeyPath(const QString& keyPath) const
{
    return valueOrEmpty(keyPath, TAAppearanceValueType::Bool).toBool();
}

QString TAAppearance::stringForKeyPath(const QString& keyPath) const
{
    return valueOrEmpty(keyPath, TAAppearanceValueType::String).toString();
}

TAFontDescriptor TAAppearance::fontDescriptorForKeyPath(const QString& keyPath) const
{
    return valueOrEmpty(keyPath, TAAppearanceValueType::FontDescriptor).value<TAFontDescriptor>();
}

// Flattens nested dictionaries into dotted paths: {a: {b: 1, c: {d: 2}}} gives a.b and a.c.d. A
// dictionary with no entries adds nothing unless it counts as a font.
void TAAppearance::appendLeaves(const QVariantMap& map, const QString& prefix, QStringList* out) const
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString keyPath = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        // A font is stored as a dictionary but is one value, so it is not descended into. The
        // declaration is asked as well as the content, so that a declared font with a malformed
        // dictionary stays one path instead of breaking up into its parts.
        const bool isNamespace = it->metaType().id() == QMetaType::QVariantMap
            && declaredType(keyPath) != TAAppearanceValueType::FontDescriptor && !TAFontDescriptor::fromPropertyList(*it);
        if (isNamespace)
            appendLeaves(it->toMap(), keyPath, out);
        else
            out->append(keyPath);
    }
}

QStringList TAAppearance::keyPathsInPropertyList(const QVariantMap& propertyList) const
{
    QStringList keyPaths;
    appendLeaves(propertyList, QString(), &keyPaths);
    return keyPaths;
}

QStringList TAAppearance::keyPathsInReadPropertyLists() const
{
    QStringList keyPaths;
    for (const Source& source : sources())
        appendLeaves(source.values, QString(), &keyPaths);
    // The same path usually occurs in several lists, such as a theme and the defaults it
    // overrides.
    keyPaths.removeDuplicates();
    return keyPaths;
}

// Covers what belongs to className() itself: its declarations, its reference lists and the
// additional local paths. Paths of the other class names are left out here but are included in
// recognisedKeyPaths, so a list may hold them without having to.
QStringList TAAppearance::requiredKeyPaths() const
{
    QStringList keyPaths;
    for (const Declaration& d : declarations_)
        if (d.className == className())
            keyPaths.append(d.declaration.keyPath);
    for (const Source& source : referenceSources())
        if (source.className == className())
            appendLeaves(source.values, QString(), &keyPaths);
    for (const QString& keyPath : additionalLocalKeyPaths())
        keyPaths.append(keyPath);
    keyPaths.removeDuplicates();
    keyPaths.sort();
    return keyPaths;
}

// The wider set, over all declarations and reference lists whatever their class. A path outside it
// is unknown to this appearance.
QStringList TAAppearance::recognisedKeyPaths() const
{
    QStringList keyPaths;
    for (const Declaration& d : declarations_)
        keyPaths.append(d.declaration.keyPath);
    for (const Source& source : referenceSources())
        appendLeaves(source.values, QString(), &keyPaths);
    for (const QString& keyPath : additionalLocalKeyPaths())
        keyPaths.append(keyPath);
    keyPaths.removeDuplicates();
    keyPaths.sort();
    return keyPaths;
}

// Fails only for a value that is present and of the wrong type. A path with no known type and a
// path that no list holds both pass; completeness is a matter for requiredKeyPaths.
bool TAAppearance::validateValueAtKeyPath(const QString& keyPath, platform::Error* outError) const
{
    const auto type = typeForKeyPath(keyPath);
    if (!type)
        return true;
    for (const Source& source : sources()) {
        const auto raw = lookup(source.values, keyPath);
        if (!raw)
            continue;
        if (TAAppearanceParseValue(*raw, *type))
            return true;
        // The first list that holds the path decides. Unlike typedValue, the search does not go on
        // to a default, which would hide the mistake being looked for.
        return platform::setError(outError, validationErrorForExpectedTypeName(TAAppearanceValueTypeName(*type), keyPath));
    }
    return true;
}

// Each type has a whole sentence of its own, since a type name inserted into a shared one could
// not be translated properly in every language. The untranslated name travels in the error's user
// info, where code can compare it.
platform::Error TAAppearance::validationErrorForExpectedTypeName(const QString& typeName, const QString& keyPath)
{
    QString description;
    if (typeName == QLatin1String("number"))
        description = platform::UITr::tr("The value of “%1” is not a number.");
    else if (typeName == QLatin1String("color"))
        description = platform::UITr::tr("The value of “%1” is not a color.");
    else if (typeName == QLatin1String("size"))
        description = platform::UITr::tr("The value of “%1” is not a size (“{width, height}”).");
    else if (typeName == QLatin1String("edge insets"))
        description = platform::UITr::tr("The value of “%1” is not a set of edge insets (“{top, left, bottom, right}”).");
    else if (typeName == QLatin1String("boolean"))
        description = platform::UITr::tr("The value of “%1” is neither true nor false.");
    else if (typeName == QLatin1String("string"))
        description = platform::UITr::tr("The value of “%1” is not text.");
    else if (typeName == QLatin1String("font descriptor"))
        description = platform::UITr::tr("The value of “%1” does not describe a font.");
    else
        description = platform::UITr::tr("The value of “%1” is not of the expected type.");
    return platform::Error(TAAppearanceErrorDomain, TAAppearanceExpectedTypeError,
                           {{platform::LocalizedDescriptionKey, description.arg(keyPath)},
                            {TAAppearanceKeyPathErrorKey, keyPath},
                            {TAAppearanceExpectedTypeErrorKey, typeName}});
}

// Lists and values are examined on demand, so this holds what has come up since the last
// invalidation and grows as more key paths are read.
TAAppearance::Problems TAAppearance::problems() const { return problems_; }
