// Perspectives: the entries of the settings dictionary, the shortcut, the
// icon and tint, and the package a perspective is exported to and imported from.
#include "VellocModel/Objects/VLMPerspective.h"

#include "Platform/AtomicFile.h"
#include "Platform/PropertyList.h"
#include "Platform/RegularFile.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The top-level keys of a package's Info.plist. The export and the import below both use these
// constants, so changing a string here makes packages already written unreadable or incomplete.
const QString infoTypeKey = QStringLiteral("type");
const QString infoVersionKey = QStringLiteral("version");
const QString infoIdentifierKey = QStringLiteral("identifier");
const QString infoNameKey = QStringLiteral("name");
const QString infoSettingsKey = QStringLiteral("settings");
const QString infoIconFileKey = QStringLiteral("iconFile");
const QString infoIconNameKey = QStringLiteral("iconAttachmentName");

QString localPath(const QString& pathOrURL)
{
    if (pathOrURL.startsWith(QLatin1String("file:")))
        return QUrl(pathOrURL).toLocalFile();
    return pathOrURL;
}

// A file name inside a package, read from its Info.plist: used as a path
// component only when it is one plain name ("Icon.png"), never a path.
bool isSafePackageFileName(const QString& name)
{
    // A leading dot is refused first, which rules out "..", hidden files and a relative climb such
    // as "../Icon.png".
    if (!VLMAttachment::isSafeFileName(name) || name.startsWith(QLatin1Char('.')))
        return false;
    // The name is split at its last dot and each side must pass as an identifier by itself:
    // "Icon.png" is checked as "Icon" and "png". The dot itself is left out of both checks.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return VLMAttachment::isSafeDataIdentifier(name);
    return VLMAttachment::isSafeDataIdentifier(name.left(dot)) && VLMAttachment::isSafeDataIdentifier(name.mid(dot + 1));
}

// Whether the bytes begin like a picture an icon can be drawn from (PNG,
// JPEG, GIF, BMP, TIFF, WebP, ICO, icns or SVG): a package's icon is outside
// input, and a file that merely has an icon's name is no icon.
bool looksLikeIconImage(const QByteArray& data)
{
    // Lengths are passed explicitly and compared with memcmp because some signatures contain zero
    // bytes, which would end a C string early. The size test comes first, so a file shorter than
    // the signature is not read past its end.
    auto startsWith = [&](const char* magic, qsizetype length, qsizetype at = 0) {
        return data.size() >= at + length && std::memcmp(data.constData() + at, magic, size_t(length)) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8) || startsWith("\xff\xd8\xff", 3) || startsWith("GIF87a", 6)
        || startsWith("GIF89a", 6) || startsWith("II*\0", 4) || startsWith("MM\0*", 4) || startsWith("icns", 4)
        || startsWith("\0\0\1\0", 4) || (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)))
        return true;
    // Two letters alone would match ordinary text beginning with "BM", so a minimum length is
    // asked for as well.
    if (startsWith("BM", 2) && data.size() >= 26)
        return true;
    // SVG: an XML text whose first element is <svg>.
    QByteArray head = data.left(4096);
    // The byte order mark is not white space, so trimming would leave it in place and the test for
    // "<" would fail. It has to go before the trim.
    if (head.startsWith("\xef\xbb\xbf"))
        head.remove(0, 3);
    head = head.trimmed();
    if (!head.startsWith('<'))
        return false;
    // The element must begin within the 4096 bytes kept above; a longer preamble makes the file
    // count as no picture.
    const qsizetype svg = head.indexOf("<svg");
    if (svg < 0)
        return false;
    // Only a prolog, comments and a doctype may come before it.
    const QByteArray before = head.left(svg);
    return before.isEmpty() || before.startsWith("<?xml") || before.startsWith("<!--") || before.startsWith("<!DOCTYPE");
}

// The icon file's name in a package: "Icon" with the attachment's extension when it is a plain one.
QString packageIconFileName(const QString& attachmentName)
{
    // Takes the last extension only, and only 1 to 16 ASCII letters or digits: "logo.tar.PNG"
    // gives "Icon.PNG", and "logo" or "logo.p-g" gives plain "Icon". Nothing else of the user's
    // file name reaches the path inside the package.
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,16})$"));
    const QRegularExpressionMatch m = extension.match(attachmentName);
    return m.hasMatch() ? QStringLiteral("Icon.") + m.captured(1) : QStringLiteral("Icon");
}

// The code is a parameter instead of being read from errno here, so that a caller can save it
// before clean-up or other system calls overwrite it.
platform::Error posixError(int code, const QString& path)
{
    return platform::Error(platform::POSIXErrorDomain, code,
                           {{platform::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(code))},
                            {platform::FilePathErrorKey, path}});
}

// Builds the error for a failed import. The description names just the last path component and
// depends on the code, since a package that is too new gets its own wording; the reason says what
// was wrong, and the full path goes in the error's own key. An underlying error is attached when
// there is one.
platform::Error importError(const QString& path, int code, const QString& reason,
                            const std::optional<platform::Error>& underlying = std::nullopt)
{
    const QString name = QFileInfo(path).fileName();
    const QString description = code == VLMErrorPerspectivePackageTooNew
        ? VLMTr::tr("The perspective “%1” was made by a newer version of Velloc and cannot be imported.").arg(name)
        : VLMTr::tr("The perspective “%1” could not be imported.").arg(name);
    platform::Error error(VLMErrorDomain, code,
                          {{platform::LocalizedDescriptionKey, description},
                           {platform::LocalizedFailureReasonErrorKey, reason},
                           {VLMErrorFilePathKey, path}});
    return underlying ? error.withUnderlyingError(*underlying) : error;
}

// The export counterpart of importError, with a single error code; what went wrong is told by the
// reason and the underlying error.
platform::Error exportError(const QString& path, const QString& reason, const std::optional<platform::Error>& underlying = std::nullopt)
{
    platform::Error error(VLMErrorDomain, VLMErrorPerspectiveExportFailed,
                          {{platform::LocalizedDescriptionKey,
                            VLMTr::tr("The perspective could not be exported to “%1”.").arg(QFileInfo(path).fileName())},
                           {platform::LocalizedFailureReasonErrorKey, reason},
                           {VLMErrorFilePathKey, path}});
    return underlying ? error.withUnderlyingError(*underlying) : error;
}

// Moves the finished package into place and returns 0 or an errno value. A target that already
// exists gives EEXIST, which the export turns into a message of its own.
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean that the file system or the kernel does not know the flag, so the
    // fallback below is tried. Other codes, EEXIST among them, are real answers and are returned.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // Without the flag a directory cannot be linked: check, then rename (the
    // window between them is the file system's, not the user's data).
    struct stat st;
    // The check is needed because a plain rename of a directory replaces an empty directory at the
    // target. With lstat a symbolic link counts as existing even when it points nowhere.
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

// ---- key combos ----

QVariantMap VLMPerspectiveDefaultKeyComboDictionary()
{
    // The dictionary that stands for "no shortcut": no character, the no-code value and no flags.
    // It is also the base that normalizing fills in, and a shortcut equal to it is not stored.
    return {{VLMPerspectiveStateKeyComboCharacterString, QString()},
            {VLMPerspectiveStateKeyComboCode, VLMPerspectiveKeyComboNoCode},
            {VLMPerspectiveStateKeyComboFlags, qint64(0)}};
}

// Checks a shortcut and completes it. It starts from the defaults and overwrites the entries
// given, so a dictionary holding only flags of 5 comes back with an empty character, the no-code
// value and flags 5. One unknown key, wrong type or value out of range refuses the whole
// dictionary.
std::optional<QVariantMap> VLMPerspectiveNormalizedKeyComboDictionary(const QVariantMap& dictionary)
{
    QVariantMap out = VLMPerspectiveDefaultKeyComboDictionary();
    auto integer = [](const QVariant& v, qint64 minimum, qint64 maximum) -> std::optional<qint64> {
        // The type is tested before converting because QVariant would also turn a text such as
        // "12", a boolean or a fraction into an integer.
        const int type = v.metaType().id();
        if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt && type != QMetaType::ULongLong)
            return std::nullopt;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok || n < minimum || n > maximum)
            return std::nullopt;
        return n;
    };
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        if (it.key() == VLMPerspectiveStateKeyComboCharacterString) {
            // The limit counts UTF-16 units, so a character outside the basic plane takes two of
            // the 16.
            if (it.value().metaType().id() != QMetaType::QString || it.value().toString().size() > 16)
                return std::nullopt;
            out.insert(it.key(), it.value().toString());
        } else if (it.key() == VLMPerspectiveStateKeyComboCode) {
            // The no-code value is itself the upper bound, so a shortcut without a key code
            // passes.
            const auto n = integer(it.value(), 0, VLMPerspectiveKeyComboNoCode);
            if (!n)
                return std::nullopt;
            out.insert(it.key(), *n);
        } else if (it.key() == VLMPerspectiveStateKeyComboFlags) {
            // Flags must fit in 32 unsigned bits, 0 to 4294967295; a negative number is refused.
            const auto n = integer(it.value(), 0, 0xffffffffLL);
            if (!n)
                return std::nullopt;
            out.insert(it.key(), *n);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// ---- the object ----

QString VLMPerspective::displayStringForEmptyName() { return VLMTr::tr("Untitled Perspective"); }

// Replaces the whole dictionary without checking its entries, which is why the readers below test
// types and ranges again.
void VLMPerspective::setSettings(const QVariantMap& settings)
{
    // An empty dictionary is stored as no value, so a perspective whose last setting is removed
    // equals one that never had any.
    const QVariant value = settings.isEmpty() ? QVariant() : QVariant(settings);
    // An equal value returns before anything is stored, so setting the same settings twice makes
    // no second change.
    if (storedValue(SettingsIndex) == value)
        return;
    setStoredValue(SettingsIndex, value);
}

// Gives text only for a value stored as text: a number 5 under the key reads as empty, not as "5".
QString VLMPerspective::textSetting(const QString& key) const
{
    const QVariant v = settingsValue(key);
    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
}

// Works on a copy of the dictionary and stores it whole through setSettings. An invalid value
// removes the key; setting an equal value or removing an absent key leaves the object untouched.
void VLMPerspective::setSettingsValue(const QString& key, const QVariant& value)
{
    QVariantMap s = settings();
    if (value.isValid()) {
        if (s.contains(key) && s.value(key) == value)
            return;
        s.insert(key, value);
    } else {
        if (!s.contains(key))
            return;
        s.remove(key);
    }
    setSettings(s);
}

// Allows 1 to 128 ASCII letters, digits, dots, underscores and hyphens. Slashes and spaces fail,
// so "icons/star" is refused while "star-2.fill" passes.
bool VLMPerspective::isValidIconName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
    return pattern.match(name).hasMatch();
}

// The name is checked again on reading because setSettings takes any dictionary. A value that
// setIcon would refuse reads as no icon.
QString VLMPerspective::iconName() const
{
    const QVariant v = settingsValue(VLMPerspectiveIconKey);
    return v.metaType().id() == QMetaType::QString && isValidIconName(v.toString()) ? v.toString() : QString();
}

// Sets a named icon, or clears the icon altogether when the name is empty. A name that is not
// valid returns false before anything changes.
bool VLMPerspective::setIcon(const QString& iconName)
{
    if (!iconName.isEmpty() && !isValidIconName(iconName))
        return false;
    QVariantMap s = settings();
    // A named icon and an attached picture exclude each other. The picture has to go because
    // perspectiveImage prefers it and would keep showing it in place of the new name. Both edits
    // are made on one copy and stored together.
    s.remove(VLMPerspectiveIconAttachmentKey);
    if (iconName.isEmpty())
        s.remove(VLMPerspectiveIconKey);
    else
        s.insert(VLMPerspectiveIconKey, iconName);
    setSettings(s);
    return true;
}

std::optional<std::pair<QString, QByteArray>> VLMPerspective::iconAttachment() const
{
    // A value that is missing or not a dictionary becomes an empty map, so the type tests below
    // find invalid variants and the result is none.
    const QVariantMap a = settingsValue(VLMPerspectiveIconAttachmentKey).toMap();
    const QVariant name = a.value(VLMPerspectiveIconAttachmentNameKey);
    const QVariant data = a.value(VLMPerspectiveIconAttachmentDataKey);
    // Another client's damaged value shows no icon rather than a wrong one.
    if (name.metaType().id() != QMetaType::QString || data.metaType().id() != QMetaType::QByteArray
        || !VLMAttachment::isSafeFileName(name.toString()) || data.toByteArray().isEmpty()
        || data.toByteArray().size() > VLMPerspectiveIconSizeLimit)
        return std::nullopt;
    return std::make_pair(name.toString(), data.toByteArray());
}

// Attaches a picture as the icon. Both checks come before the dictionary is stored, so a refused
// name or size leaves the old icon as it was.
bool VLMPerspective::setIconAttachmentData(const QByteArray& data, const QString& name, platform::Error* outError)
{
    QVariantMap s = settings();
    // Empty data removes the picture and does not look at the name. A named icon, if one is
    // stored, is kept.
    if (data.isEmpty()) {
        s.remove(VLMPerspectiveIconAttachmentKey);
        setSettings(s);
        return true;
    }
    if (!VLMAttachment::isSafeFileName(name))
        return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorPerspectiveInvalidValue,
                                                                  VLMTr::tr("“%1” cannot be used as the name of a perspective’s icon.").arg(name)));
    // The limit is inclusive, as it is in iconAttachment: data of exactly the limit can be stored
    // and read back.
    if (data.size() > VLMPerspectiveIconSizeLimit)
        return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorPerspectiveInvalidValue,
                                                                  VLMTr::tr("The icon “%1” is larger than a perspective’s icon may be (1 MB).").arg(name)));
    // The reverse of setIcon: attaching a picture drops the named icon, so one of the two remains.
    s.remove(VLMPerspectiveIconKey);
    s.insert(VLMPerspectiveIconAttachmentKey,
             QVariantMap{{VLMPerspectiveIconAttachmentNameKey, name}, {VLMPerspectiveIconAttachmentDataKey, data}});
    setSettings(s);
    return true;
}

// The attached picture wins over the icon name. When there is neither, or what is stored does not
// pass its checks, the fields of the image stay empty.
VLMPerspectiveImage VLMPerspective::perspectiveImage() const
{
    VLMPerspectiveImage image;
    if (const auto attachment = iconAttachment()) {
        image.attachmentName = attachment->first;
        image.attachmentData = attachment->second;
    } else {
        image.iconName = iconName();
    }
    return image;
}

// Reads "red green blue" or "red green blue alpha", each from 0 to 1, separated by one or more
// spaces. "0.5 0 1" gives an opaque colour with alpha 1; "0.5 0 1.2" and "0.5 0" give none.
std::optional<VLMPerspectiveTintColor> VLMPerspective::tintColorFromArchivedString(const QString& rgba)
{
    const QStringList parts = rgba.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    // Alpha starts at 1, which is what a text with three parts keeps.
    double c[4] = {0, 0, 0, 1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        c[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(c[i]) || c[i] < 0 || c[i] > 1)
            return std::nullopt;
    }
    return VLMPerspectiveTintColor{c[0], c[1], c[2], c[3]};
}

QString VLMPerspective::archivedStringForTintColor(const VLMPerspectiveTintColor& color)
{
    // A value that is not finite becomes 0 before clamping, since clamping a NaN gives a NaN back.
    // One third is written as "0.333333" and 1.5 as "1", so tintColorFromArchivedString accepts
    // each component written here.
    auto component = [](double v) { return QString::number(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0), 'g', 6); };
    return QStringList{component(color.red), component(color.green), component(color.blue), component(color.alpha)}.join(QLatin1Char(' '));
}

// Returns the stored text as it stands, not rewritten, and empty when it does not parse as a
// colour.
QString VLMPerspective::archivedTintColor() const
{
    const QVariant v = settingsValue(VLMPerspectiveTintColorKey);
    return v.metaType().id() == QMetaType::QString && tintColorFromArchivedString(v.toString()) ? v.toString() : QString();
}

// An empty text removes the colour and succeeds. A text that does not parse returns false and
// leaves the present colour.
bool VLMPerspective::setArchivedTintColor(const QString& rgba)
{
    if (rgba.isEmpty()) {
        setSettingsValue(VLMPerspectiveTintColorKey, QVariant());
        return true;
    }
    if (!tintColorFromArchivedString(rgba))
        return false;
    setSettingsValue(VLMPerspectiveTintColorKey, rgba);
    return true;
}

std::optional<VLMPerspectiveTintColor> VLMPerspective::tintColor() const
{
    const QString archived = archivedTintColor();
    return archived.isEmpty() ? std::nullopt : tintColorFromArchivedString(archived);
}

void VLMPerspective::setTintColor(const std::optional<VLMPerspectiveTintColor>& color)
{
    // No colour is passed on as an empty text, which removes the setting. The returned flag can be
    // ignored because archivedStringForTintColor writes text that parses.
    setArchivedTintColor(color ? archivedStringForTintColor(*color) : QString());
}

// Anything other than the actions mode reads as projects: a missing setting, a value that is not
// an integer or an unknown number.
int VLMPerspective::perspectiveMode() const
{
    const QVariant v = settingsValue(VLMPerspectiveModeKey);
    const int type = v.metaType().id();
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt && type != QMetaType::ULongLong)
        return VLMPerspectiveModeProjects;
    // Compared as 64 bits before narrowing to int, so a huge stored number cannot wrap round into
    // the actions mode.
    const qint64 mode = v.toLongLong();
    return mode == VLMPerspectiveModeActions ? VLMPerspectiveModeActions : VLMPerspectiveModeProjects;
}

void VLMPerspective::setPerspectiveMode(int mode)
{
    // The projects mode is stored by removing the key, in line with how a missing value is read.
    // An unknown mode also removes it.
    setSettingsValue(VLMPerspectiveModeKey, mode == VLMPerspectiveModeActions ? QVariant(qint64(mode)) : QVariant());
}

QVariantMap VLMPerspective::keyComboDictionary() const
{
    // A stored shortcut goes through the same normalizing as a new one. If any part of it fails,
    // the default without a shortcut is returned, not the parts that were good.
    const QVariant stored = settingsValue(VLMPerspectiveKeyComboKey);
    if (stored.metaType().id() == QMetaType::QVariantMap)
        if (const auto normalized = VLMPerspectiveNormalizedKeyComboDictionary(stored.toMap()))
            return *normalized;
    return VLMPerspectiveDefaultKeyComboDictionary();
}

// Stores the completed dictionary, not the one passed in, and returns false with nothing changed
// when it is refused. A result equal to the default removes the setting, so clearing a shortcut
// leaves no entry behind.
bool VLMPerspective::setKeyComboDictionary(const QVariantMap& dictionary)
{
    const auto normalized = VLMPerspectiveNormalizedKeyComboDictionary(dictionary);
    if (!normalized)
        return false;
    setSettingsValue(VLMPerspectiveKeyComboKey, *normalized == VLMPerspectiveDefaultKeyComboDictionary() ? QVariant() : QVariant(*normalized));
    return true;
}

// Copies the name and the settings, icon and tint included. The settings of the other perspective
// are replaced whole, not merged, so entries it had before are gone. A null target or the object
// itself is ignored.
void VLMPerspective::duplicateValuesToPerspective(VLMPerspective* other) const
{
    if (!other || other == this)
        return;
    QVariantMap s = settings();
    // The shortcut is left out of the copy so that two perspectives do not claim the same keys.
    s.remove(VLMPerspectiveKeyComboKey);
    other->setName(name());
    other->setSettings(s);
}

QUrl VLMPerspective::urlInFile(const QString& databasePath) const
{
    QUrl url(QStringLiteral("velloc:///perspective/") + identifier());
    if (!databasePath.isEmpty()) {
        QUrlQuery query;
        // The path is made absolute and percent-encoded before it enters the query; otherwise an
        // "&" or "#" in a folder name would end the value early. "/tmp/a&b" becomes
        // "%2Ftmp%2Fa%26b".
        query.addQueryItem(QStringLiteral("database"), QString::fromUtf8(QUrl::toPercentEncoding(QFileInfo(localPath(databasePath)).absoluteFilePath())));
        url.setQuery(query);
    }
    return url;
}

QString VLMPerspective::preferredFilename() const
{
    // The fallback text stands in for an empty name, so an unnamed perspective does not get a file
    // name made from nothing.
    return VLMAttachment::exportFileNameForName(nameOrEmptyFallback()) + QLatin1Char('.') + VLMPerspectivePackageExtension;
}

// Exports the perspective as a package folder. The target must not exist and its parent must. The
// property list is made in memory first, then the files are written to a temporary folder, which
// is renamed to the target as the last step that can fail. A failure before that leaves nothing at
// the target.
bool VLMPerspective::writeFileWrapperToFileURL(const QString& pathOrURL, platform::Error* outError) const
{
    const QString path = QFileInfo(localPath(pathOrURL)).absoluteFilePath();
    const QString parent = QFileInfo(path).absolutePath();
    struct stat st;
    // An early answer for the usual case. The rename at the end tests again, because something may
    // appear at the path in the meantime.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return platform::setError(outError, exportError(path, VLMTr::tr("A file named “%1” already exists there.").arg(QFileInfo(path).fileName()),
                                                        posixError(EEXIST, path)));
    // Here stat follows links, so a parent that is a link to a folder is accepted, unlike the
    // lstat on the target.
    if (::stat(QFile::encodeName(parent).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return platform::setError(outError, exportError(path, VLMTr::tr("The folder “%1” does not exist.").arg(parent),
                                                        posixError(ENOENT, parent)));

    // A copy, so taking the icon out of it for the package does not change the perspective itself.
    QVariantMap s = settings();
    QVariantMap info{{infoTypeKey, VLMPerspectiveMetadataFileType},
                     {infoVersionKey, VLMPerspectivePackageFormatVersion},
                     {infoIdentifierKey, identifier()},
                     {infoNameKey, name()}};
    const auto icon = iconAttachment();
    s.remove(VLMPerspectiveIconAttachmentKey); // the icon travels as a file of its own
    if (icon) {
        // Two names are recorded: the file's name inside the package, such as "Icon.png", and the
        // attachment's own name, which the import puts back.
        info.insert(infoIconFileKey, packageIconFileName(icon->first));
        info.insert(infoIconNameKey, icon->first);
    }
    info.insert(infoSettingsKey, s);
    platform::Error plistError;
    // Done before the disk is touched, so settings that a property list cannot hold fail with
    // nothing to clean up.
    const auto bytes = platform::PropertyList::write(info, platform::PropertyListFormat::XML, &plistError);
    if (!bytes)
        return platform::setError(outError, exportError(path, VLMTr::tr("The perspective’s settings cannot be written as a property list."), plistError));

    // Built whole in a directory beside the target, then renamed into place.
    QByteArray temporary = QFile::encodeName(parent + QStringLiteral("/.velloc-perspective.tmp-XXXXXX"));
    // mkdtemp fills in the X characters in place, so the array holds the real name afterwards. The
    // folder lies beside the target because a rename cannot cross file systems. It is created with
    // access for its owner alone, which the chmod below widens to 0755.
    if (!::mkdtemp(temporary.data())) {
        const int code = errno;
        return platform::setError(outError, exportError(path, VLMTr::tr("The folder “%1” could not be written.").arg(parent), posixError(code, parent)));
    }
    const QString temporaryPath = QFile::decodeName(temporary);
    QStringList written;
    // rmdir removes only an empty folder, so each file must be listed in `written` once it exists,
    // and the files have to be unlinked first.
    auto cleanUp = [&] {
        for (const QString& f : std::as_const(written))
            ::unlink(QFile::encodeName(f).constData());
        ::rmdir(temporary.constData());
    };
    ::chmod(temporary.constData(), 0755);
    platform::AtomicFile::Options options;
    options.mode = 0644;
    platform::Error writeError;
    const QString infoPath = temporaryPath + QLatin1Char('/') + VLMPerspectivePackageInfoFileName;
    if (!platform::AtomicFile::write(infoPath, *bytes, options, &writeError)) {
        cleanUp();
        return platform::setError(outError, exportError(path, VLMTr::tr("The folder “%1” could not be written.").arg(parent), writeError));
    }
    written << infoPath;
    if (icon) {
        // The name is taken from the dictionary already written, so the file and the entry naming
        // it agree.
        const QString iconPath = temporaryPath + QLatin1Char('/') + info.value(infoIconFileKey).toString();
        if (!platform::AtomicFile::write(iconPath, icon->second, options, &writeError)) {
            cleanUp();
            return platform::setError(outError, exportError(path, VLMTr::tr("The folder “%1” could not be written.").arg(parent), writeError));
        }
        written << iconPath;
    }
    // The package appears under its final name complete, in one step. If that fails, the temporary
    // folder is removed and EEXIST is reported as a name already taken.
    if (const int code = renameWithoutReplacing(temporary, QFile::encodeName(path))) {
        cleanUp();
        const QString reason = code == EEXIST ? VLMTr::tr("A file named “%1” already exists there.").arg(QFileInfo(path).fileName())
                                              : VLMTr::tr("The folder “%1” could not be written.").arg(parent);
        return platform::setError(outError, exportError(path, reason, posixError(code, path)));
    }
    // The new name is an entry of the parent folder, so it is the parent that is synced, after the
    // rename.
    platform::AtomicFile::syncDirectory(parent);
    return true;
}

// Reads a package into plain contents and applies them to no object: the caller decides what to do
// with them. The checks run from the folder to the Info.plist, its type and version, its entries
// and the icon, and the first that fails gives the error and no contents.
std::optional<VLMPerspectivePackageContents> VLMPerspective::readFileWrapperAtFileURL(const QString& pathOrURL,
                                                                                     platform::Error* outError)
{
    const QString path = QFileInfo(localPath(pathOrURL)).absoluteFilePath();
    // Fills the caller's error and returns the empty result, so each check below can leave in one
    // statement. The code is "unreadable" unless another is given.
    auto fail = [&](const QString& reason, const std::optional<platform::Error>& underlying = std::nullopt,
                    int code = VLMErrorPerspectivePackageUnreadable) {
        platform::setError(outError, importError(path, code, reason, underlying));
        return std::nullopt;
    };
    struct stat st;
    // lstat does not follow links, so a link to a package is seen as a link and refused by the
    // folder test that follows.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return fail(VLMTr::tr("There is nothing at “%1”.").arg(path), posixError(errno, path));
    if (!S_ISDIR(st.st_mode))
        return fail(VLMTr::tr("A perspective is a folder holding an Info.plist; this is not one."));

    const QString infoPath = path + QLatin1Char('/') + VLMPerspectivePackageInfoFileName;
    QByteArray data;
    platform::Error readError;
    platform::RegularFile::Failure failure = platform::RegularFile::Failure::None;
    // The size limit is applied while reading, and the kind of failure is kept apart from the
    // error so that each can be told in its own words.
    if (!platform::RegularFile::read(infoPath, VLMPerspectivePackageInfoSizeLimit, &data, &readError, &failure)) {
        switch (failure) {
        case platform::RegularFile::Failure::Missing:
            return fail(VLMTr::tr("It holds no Info.plist."), readError);
        case platform::RegularFile::Failure::NotRegular:
            return fail(VLMTr::tr("Its Info.plist is not a regular file (a link, a folder or a device)."), readError);
        case platform::RegularFile::Failure::TooLarge:
            return fail(VLMTr::tr("Its Info.plist is larger than a perspective’s may be (1 MB)."), readError);
        default:
            return fail(VLMTr::tr("Its Info.plist cannot be read."), readError);
        }
    }
    const auto info = platform::PropertyList::readDictionary(data, nullptr, &readError);
    if (!info)
        return fail(VLMTr::tr("Its Info.plist is damaged."), readError);
    if (info->value(infoTypeKey).toString() != VLMPerspectiveMetadataFileType || info->value(infoTypeKey).metaType().id() != QMetaType::QString)
        return fail(VLMTr::tr("Its Info.plist does not describe a perspective."));
    const QVariant version = info->value(infoVersionKey);
    // The version must be a true integer of at least 1: a text "1" is refused rather than
    // converted.
    if (version.metaType().id() != QMetaType::LongLong || version.toLongLong() < 1)
        return fail(VLMTr::tr("Its Info.plist does not say which version of the format it is in."));
    // A newer format is refused instead of being read in part, with the code that selects the
    // "newer version" description. Versions from 1 up to the present one go on.
    if (version.toLongLong() > VLMPerspectivePackageFormatVersion)
        return fail(VLMTr::tr("It is in version %1 of the format; this version of Velloc reads version %2.")
                        .arg(version.toLongLong()).arg(VLMPerspectivePackageFormatVersion),
                    std::nullopt, VLMErrorPerspectivePackageTooNew);

    VLMPerspectivePackageContents contents;
    // A missing identifier or name is allowed and reads as empty; one of another type is refused,
    // because converting it would hide the damage.
    for (const QString& key : {infoIdentifierKey, infoNameKey}) {
        const QVariant v = info->value(key);
        if (v.isValid() && v.metaType().id() != QMetaType::QString)
            return fail(VLMTr::tr("Its Info.plist holds a “%1” that is not a text.").arg(key));
    }
    contents.identifier = info->value(infoIdentifierKey).toString();
    contents.name = info->value(infoNameKey).toString();
    // Missing settings give an empty dictionary, so a package can consist of a name alone.
    const QVariant settings = info->value(infoSettingsKey);
    if (settings.isValid() && settings.metaType().id() != QMetaType::QVariantMap)
        return fail(VLMTr::tr("Its Info.plist holds settings that are not a dictionary."));
    contents.settings = settings.toMap();
    contents.settings.remove(VLMPerspectiveIconAttachmentKey); // only the icon file below counts

    const QVariant iconFile = info->value(infoIconFileKey);
    if (iconFile.isValid()) {
        const QString file = iconFile.toString();
        // Checked before the name becomes part of a path, since it comes from the package and
        // could otherwise lead out of it.
        if (iconFile.metaType().id() != QMetaType::QString || !isSafePackageFileName(file))
            return fail(VLMTr::tr("Its Info.plist names an icon file “%1”, which is not a plain file name.").arg(iconFile.toString()));
        QString iconName = info->value(infoIconNameKey).toString();
        // The attachment's name is used as a label and not as a path here, so a missing or
        // unsuitable one falls back to the file's name instead of failing the import.
        if (info->value(infoIconNameKey).metaType().id() != QMetaType::QString || !VLMAttachment::isSafeFileName(iconName))
            iconName = file;
        QByteArray icon;
        if (!platform::RegularFile::read(path + QLatin1Char('/') + file, VLMPerspectiveIconSizeLimit, &icon, &readError, &failure)) {
            if (failure == platform::RegularFile::Failure::TooLarge)
                return fail(VLMTr::tr("Its icon file is larger than a perspective’s icon may be (1 MB)."), readError);
            if (failure == platform::RegularFile::Failure::NotRegular)
                return fail(VLMTr::tr("Its icon file is not a regular file (a link, a folder or a device)."), readError);
            return fail(VLMTr::tr("Its icon file cannot be read."), readError);
        }
        // An empty icon file is no error: the perspective is imported without a picture. A file
        // with content must look like an image, or the whole import fails.
        if (!icon.isEmpty() && !looksLikeIconImage(icon))
            return fail(VLMTr::tr("Its icon file is not a picture."));
        if (!icon.isEmpty())
            contents.settings.insert(VLMPerspectiveIconAttachmentKey,
                                     QVariantMap{{VLMPerspectiveIconAttachmentNameKey, iconName}, {VLMPerspectiveIconAttachmentDataKey, icon}});
    } else {
        // A package that names no icon file (an older or another client's
        // form) may still hold one: the first entry, in sorted name order so
        // the choice does not depend on the file system's listing order,
        // whose name begins with "icon" and that is a regular file inside the
        // package (never a link), within the size limit and a picture.
        // Entries that are none of these are passed over.
        QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Unsorted);
        // The order is by character code, capitals before small letters: with "icon.png" and
        // "Icon.txt", the text file is tried first, found to be no picture and passed over, and
        // "icon.png" is taken.
        std::sort(names.begin(), names.end());
        for (const QString& name : names) {
            // The name is tested before the file is opened, so entries without the prefix cost no
            // read.
            if (!name.startsWith(QLatin1String("icon"), Qt::CaseInsensitive) || !isSafePackageFileName(name))
                continue;
            QByteArray icon;
            if (!platform::RegularFile::read(path + QLatin1Char('/') + name, VLMPerspectiveIconSizeLimit, &icon) || icon.isEmpty()
                || !looksLikeIconImage(icon))
                continue;
            // No original name was recorded, so the file's own name serves as the attachment's
            // name.
            contents.settings.insert(VLMPerspectiveIconAttachmentKey,
                                     QVariantMap{{VLMPerspectiveIconAttachmentNameKey, name}, {VLMPerspectiveIconAttachmentDataKey, icon}});
            break;
        }
    }
    // What the database could not write back is refused now rather than at the next save.
    if (!VLMTransactionCoding::valueFitsLimits(contents.settings) || !VLMTransactionCoding::valueFitsLimits(contents.name))
        return fail(VLMTr::tr("Its settings are larger than a database can hold."));
    return contents;
}

// ---- observable keys that follow from the settings ----

QVariant VLMPerspective::derivedValueForKey(const QString& key) const
{
    // Each value comes from the checked reader and not from the raw dictionary, so observers see
    // the same result as direct callers: a damaged setting looks like a missing one, and the mode
    // has a value even when none is stored.
    if (key == VLMPerspectiveModeKey)
        return perspectiveMode();
    if (key == VLMPerspectiveIconKey) {
        // No icon is given as an invalid variant, not as an empty text, so "none" can be told from
        // a value. The tint below does the same.
        const QString icon = iconName();
        return icon.isEmpty() ? QVariant() : QVariant(icon);
    }
    if (key == VLMPerspectiveTintColorKey) {
        const QString tint = archivedTintColor();
        return tint.isEmpty() ? QVariant() : QVariant(tint);
    }
    if (key == VLMPerspectiveIconAttachmentKey) {
        const auto a = iconAttachment();
        // The dictionary is rebuilt from the two checked parts, so other entries stored beside
        // them are not passed on.
        return a ? QVariant(QVariantMap{{VLMPerspectiveIconAttachmentNameKey, a->first}, {VLMPerspectiveIconAttachmentDataKey, a->second}})
                 : QVariant();
    }
    if (key == VLMPerspectiveKeyComboDictionaryKey)
        return keyComboDictionary();
    return VLMObject::derivedValueForKey(key);
}

// Must name the same keys as derivedValueForKey and the dependency list below; a key added to one
// of them belongs in all three.
bool VLMPerspective::isDerivedKey(const QString& key) const
{
    return key == VLMPerspectiveModeKey || key == VLMPerspectiveIconKey || key == VLMPerspectiveTintColorKey
        || key == VLMPerspectiveIconAttachmentKey || key == VLMPerspectiveKeyComboDictionaryKey || VLMObject::isDerivedKey(key);
}

QStringList VLMPerspective::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    // These values are all computed from the settings dictionary, so a change of any entry counts
    // as a possible change of each of them.
    if (key == VLMPerspectiveModeKey || key == VLMPerspectiveIconKey || key == VLMPerspectiveTintColorKey
        || key == VLMPerspectiveIconAttachmentKey || key == VLMPerspectiveKeyComboDictionaryKey)
        return {VLMPerspectiveSettings};
    return VLMObject::keyPathsForValuesAffectingValueForKey(key);
}
