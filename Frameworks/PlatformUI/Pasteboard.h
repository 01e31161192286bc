#pragma once
// The pasteboard over QClipboard: items, each with several typed
// representations; type identifiers in reverse-domain form ("public.html",
// our own ReverseDomainPrefix + suffix) mapped to MIME types; a change count.
// The general pasteboard is the system clipboard: its first item is offered to
// other programs under MIME types, all items to ourselves. Uniquely named
// pasteboards are private to the process.

#include "Platform/PasteboardItem.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <memory>

class QMimeData;

namespace platform {

// The MIME type a pasteboard type travels as, and back.
QString mimeTypeForPasteboardType(const QString& type);
QString pasteboardTypeForMimeType(const QString& mimeType);
// Pasteboard items travel in a QMimeData (the clipboard's, a drag's) as the
// general pasteboard writes them: all items in our own items MIME type, the
// first item's representations also under their MIME types for other programs.
QMimeData* mimeDataForPasteboardItems(const QList<PasteboardItem>& items);
// The items of a QMimeData: ours when it carries the items type (read with
// bounds; damaged data gives none), else one item of the formats it has.
QList<PasteboardItem> pasteboardItemsFromMimeData(const QMimeData* mime);

class Pasteboard : public QObject {
    Q_OBJECT
public:
    static Pasteboard& general();
    static std::unique_ptr<Pasteboard> withUniqueName();
    ~Pasteboard() override;

    QString name() const { return name_; }
    // Rises with every change, ours or (for the general pasteboard) another program's.
    int changeCount() const { return changeCount_; }

    // Empties the pasteboard; returns the new change count.
    int clearContents();
    bool writeObjects(const QList<PasteboardItem>& items);
    // Adds a representation to the first item (made when there is none).
    bool setData(const QByteArray& data, const QString& type);
    bool setString(const QString& string, const QString& type = PasteboardTypeString);

    QList<PasteboardItem> pasteboardItems() const;
    QStringList types() const;
    QString availableTypeFromArray(const QStringList& types) const;
    QByteArray dataForType(const QString& type) const;
    QString stringForType(const QString& type) const;
    bool canReadItemWithDataConformingToTypes(const QStringList& types) const;

private:
    Pasteboard(const QString& name, bool isGeneral);
    void publish();

    QString name_;
    bool isGeneral_ = false;
    QList<PasteboardItem> items_; // private pasteboards, and what we last wrote to the clipboard
    int changeCount_ = 0;
    bool writing_ = false;
    bool ownsClipboard_ = false;
};

} // namespace platform
