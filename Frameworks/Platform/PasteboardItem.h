#pragma once
// The pasteboard's item and type names, below any GUI so that the model can
// read and write pasteboard items: an item holds several typed
// representations; type identifiers are in reverse-domain form
// ("public.utf8-plain-text", our own ReverseDomainPrefix + suffix). The
// clipboard itself (and the MIME types these travel as) is PlatformUI's.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

inline const QString PasteboardTypeString = QStringLiteral("public.utf8-plain-text");
inline const QString PasteboardTypeHTML = QStringLiteral("public.html");
inline const QString PasteboardTypeRTF = QStringLiteral("public.rtf");
inline const QString PasteboardTypeURL = QStringLiteral("public.url");
inline const QString PasteboardTypeFileURL = QStringLiteral("public.file-url");
inline const QString PasteboardTypePNG = QStringLiteral("public.png");
inline const QString PasteboardTypeTIFF = QStringLiteral("public.tiff");

// Our own type: ReverseDomainPrefix followed by `suffix` (which starts with ".").
QString customPasteboardType(const QString& suffix);

class PasteboardItem {
public:
    void setData(const QByteArray& data, const QString& type) { data_.insert(type, data); }
    void setString(const QString& string, const QString& type = PasteboardTypeString) { setData(string.toUtf8(), type); }
    QByteArray dataForType(const QString& type) const { return data_.value(type); }
    QString stringForType(const QString& type) const;
    QStringList types() const { return data_.keys(); }
    bool isEmpty() const { return data_.isEmpty(); }
    QString availableTypeFromArray(const QStringList& types) const;
    const QMap<QString, QByteArray>& representations() const { return data_; }

private:
    QMap<QString, QByteArray> data_;
};

} // namespace platform
