/*
 * Keeps lists of typed items and, for the general pasteboard, mirrors them to the system
 * clipboard. A write changes items_ first, then publish() turns the whole list into one QMimeData
 * and hands it to QClipboard. Reads go through pasteboardItems(), which answers from items_ while
 * ownsClipboard_ holds and otherwise decodes what the clipboard has now. The writing_ flag is up
 * during our own clipboard calls, so that the dataChanged handler takes only other changes for a
 * loss of ownership. Pasteboards with a unique name never touch the clipboard.
 */
#include "PlatformUI/Pasteboard.h"

#include "Platform/Error.h"

#include <QClipboard>
#include <QDataStream>
#include <QIODevice>
#include <QGuiApplication>
#include <QMimeData>
#include <QUuid>

namespace platform {

namespace {

// Every item we write, for our own readers; other programs see the first item.
QString itemsMimeType() { return QStringLiteral("application/x-%1.pasteboard-items").arg(ReverseDomainPrefix); }

struct TypeMime {
    const char* type;
    const char* mime;
};
// Searched in both directions with the first match winning, so a type or a format listed twice
// would be found only at its first row.
constexpr TypeMime knownTypes[] = {
    {"public.utf8-plain-text", "text/plain"},
    {"public.html", "text/html"},
    {"public.rtf", "text/rtf"},
    {"public.url", "text/uri-list"},
    {"public.png", "image/png"},
    {"public.tiff", "image/tiff"},
};

// Far more than anything of ours carries; a larger count is damaged data.
constexpr qint32 MaximumItemCount = 100000;

} // namespace

// The caller owns the result until it passes it on, as publish() does to the clipboard.
QMimeData* mimeDataForPasteboardItems(const QList<PasteboardItem>& items)
{
    auto* mime = new QMimeData;
    if (!items.isEmpty()) {
        const PasteboardItem& first = items.first();
        for (const QString& type : first.types()) {
            const QByteArray data = first.dataForType(type);
            if (type == PasteboardTypeString)
                mime->setText(QString::fromUtf8(data));
            else if (type == PasteboardTypeHTML)
                mime->setHtml(QString::fromUtf8(data));
            else
                mime->setData(mimeTypeForPasteboardType(type), data);
        }
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The count comes first, then one map per item; pasteboardItemsFromMimeData reads in this same
    // order, so the two must change together.
    out << qint32(items.size());
    for (const PasteboardItem& item : items)
        out << item.representations();
    mime->setData(itemsMimeType(), bytes);
    return mime;
}

// Prefers our own format, which keeps every item apart; the standard formats can give one item at
// most.
QList<PasteboardItem> pasteboardItemsFromMimeData(const QMimeData* mime)
{
    if (!mime)
        return {};
    if (mime->hasFormat(itemsMimeType())) {
        const QByteArray bytes = mime->data(itemsMimeType());
        QDataStream in(bytes);
        qint32 count = 0;
        in >> count;
        // Checked before the loop, so a negative or huge count reads no item at all. A valid count
        // of 0 returns an empty list without a look at the other formats.
        bool ok = in.status() == QDataStream::Ok && count >= 0 && count <= MaximumItemCount;
        QList<PasteboardItem> items;
        for (qint32 i = 0; ok && i < count; ++i) {
            QMap<QString, QByteArray> map;
            in >> map;
            // One unreadable map rejects the whole list, including the items already read, and
            // control falls through to the standard formats.
            if (in.status() != QDataStream::Ok) {
                ok = false;
                break;
            }
            PasteboardItem item;
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                item.setData(it.value(), it.key());
            items.append(item);
        }
        if (ok)
            return items;
        // Damaged: what the other formats say is all there is.
    }
    PasteboardItem item;
    for (const QString& format : mime->formats()) {
        if (format == itemsMimeType())
            continue;
        const QString type = pasteboardTypeForMimeType(format);
        if (type == PasteboardTypeString)
            item.setString(mime->text(), type);
        else
            item.setData(mime->data(format), type);
    }
    // No usable format gives an empty list, not a list with one blank item.
    if (item.isEmpty())
        return {};
    return {item};
}



QString mimeTypeForPasteboardType(const QString& type)
{
    if (type == PasteboardTypeFileURL)
        return QStringLiteral("text/uri-list");
    for (const TypeMime& t : knownTypes)
        if (type == QLatin1String(t.type))
            return QLatin1String(t.mime);
    // Already a MIME type: "image/jpeg" passes unchanged here and in pasteboardTypeForMimeType, so
    // it survives the round trip.
    if (type.contains(QLatin1Char('/')))
        return type;
    return QStringLiteral("application/x-") + type;
}

QString pasteboardTypeForMimeType(const QString& mime)
{
    for (const TypeMime& t : knownTypes)
        if (mime == QLatin1String(t.mime))
            return QLatin1String(t.type);
    if (mime == QLatin1String("text/plain;charset=utf-8"))
        return PasteboardTypeString;
    // Undoes the prefix added by mimeTypeForPasteboardType, which is 14 characters long:
    // "application/x-com.example.row" gives "com.example.row". Without a dot, as in
    // "application/x-row", the format is kept whole.
    if (mime.startsWith(QLatin1String("application/x-")) && mime.contains(QLatin1Char('.')))
        return mime.mid(14);
    return mime;
}

Pasteboard& Pasteboard::general()
{
    // Allocated once and never deleted, so no destructor runs at exit. The constructor connects to
    // the clipboard, so the QGuiApplication must exist before the first call.
    static Pasteboard* pasteboard = new Pasteboard(QStringLiteral("general"), true);
    return *pasteboard;
}

std::unique_ptr<Pasteboard> Pasteboard::withUniqueName()
{
    return std::unique_ptr<Pasteboard>(new Pasteboard(QUuid::createUuid().toString(QUuid::WithoutBraces), false));
}

Pasteboard::Pasteboard(const QString& name, bool isGeneral) : name_(name), isGeneral_(isGeneral)
{
    if (isGeneral) {
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
            if (writing_)
                return;
            // Another program (or another part of us through Qt) took the clipboard.
            ownsClipboard_ = false;
            ++changeCount_;
        });
    }
}

Pasteboard::~Pasteboard() = default;

// Returns the new change count. The count moves here and when the clipboard changes from outside,
// not on writeObjects or setData.
int Pasteboard::clearContents()
{
    items_.clear();
    ++changeCount_;
    if (isGeneral_) {
        writing_ = true;
        QGuiApplication::clipboard()->clear();
        writing_ = false;
        ownsClipboard_ = true;
    }
    return changeCount_;
}

// Appends, so items of successive calls add up until clearContents.
bool Pasteboard::writeObjects(const QList<PasteboardItem>& items)
{
    for (const PasteboardItem& item : items)
        items_.append(item);
    publish();
    return true;
}

bool Pasteboard::setData(const QByteArray& data, const QString& type)
{
    // Another program's contents are taken over first, so that adding one type keeps the types
    // already there.
    if (isGeneral_ && !ownsClipboard_)
        items_ = pasteboardItems();
    if (items_.isEmpty())
        items_.append(PasteboardItem());
    items_.first().setData(data, type);
    publish();
    return true;
}

bool Pasteboard::setString(const QString& string, const QString& type) { return setData(string.toUtf8(), type); }

void Pasteboard::publish()
{
    if (!isGeneral_)
        return;
    // The clipboard takes ownership of mime. Each call replaces its contents with the full list,
    // not just the latest addition.
    QMimeData* mime = mimeDataForPasteboardItems(items_);
    writing_ = true;
    QGuiApplication::clipboard()->setMimeData(mime);
    writing_ = false;
    ownsClipboard_ = true;
}

QList<PasteboardItem> Pasteboard::pasteboardItems() const
{
    if (!isGeneral_ || ownsClipboard_)
        return items_;
    return pasteboardItemsFromMimeData(QGuiApplication::clipboard()->mimeData());
}

QStringList Pasteboard::types() const
{
    QStringList result;
    for (const PasteboardItem& item : pasteboardItems())
        for (const QString& t : item.types())
            if (!result.contains(t))
                result.append(t);
    return result;
}

// The order of wanted decides, not that of the pasteboard: wanted {B, A} gives B even when A was
// written first.
QString Pasteboard::availableTypeFromArray(const QStringList& wanted) const
{
    const QStringList present = types();
    for (const QString& t : wanted)
        if (present.contains(t))
            return t;
    return {};
}

QByteArray Pasteboard::dataForType(const QString& type) const
{
    for (const PasteboardItem& item : pasteboardItems())
        if (item.types().contains(type))
            return item.dataForType(type);
    return {};
}

QString Pasteboard::stringForType(const QString& type) const
{
    const QByteArray data = dataForType(type);
    // Null data, as when no item has the type, gives a null string, which callers can tell from
    // text that is merely empty.
    return data.isNull() ? QString() : QString::fromUtf8(data);
}

bool Pasteboard::canReadItemWithDataConformingToTypes(const QStringList& wanted) const
{
    return !availableTypeFromArray(wanted).isEmpty();
}

} // namespace platform
