#pragma once
// A note as styled text, without any GUI type: the text and a list of runs
// that cover it, each with the attributes it has beyond the base style of
// notes. The application's text view converts it to and from its own document
// by walking runs() and by building with appendText()/appendAttachment().

#include "VellocModel/Notes/VLMNoteStyle.h"

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VLMNamedObject;

// ---- keys of the styled note (named objects) ----
// The note's XML as text; observable, and it changes whenever the note does.
inline const QString VLMNamedObjectNoteXMLElement = QStringLiteral("noteXMLElement");       // derived
// The same XML as UTF-8 bytes (row heights follow it).
inline const QString VLMNamedObjectNoteXMLData = QStringLiteral("noteXMLData");             // derived
// The note as a text storage over the default base style.
inline const QString VLMNamedObjectNoteTextStorageKey = QStringLiteral("noteTextStorage"); // derived
// Stored: the styled form of the note, beside the plain text in `note`. Unset
// for a note without any style; ignored when its text is not the plain note's
// (another writer changed only the plain text).
inline const QString VLMNamedObjectStyledNote = QStringLiteral("styledNote");

// Error codes of the styled note (VLMErrorDomain).
enum VLMNoteErrorCode : int {
    VLMErrorNoteInvalidCharacters = 60, // text XML cannot carry (control characters, lone surrogates, U+FFFE/U+FFFF)
    VLMErrorNoteUnknownAttachment = 61, // a run names an attachment the object does not have
    VLMErrorNoteDamaged = 62,           // a stored styled note that cannot be read (shown as plain text)
    VLMErrorNoteInvalidURL = 63,        // an attachment's external URL that is not an absolute URL
};

// What plain text turned into a note keeps of its white space.
enum class VLMNoteWhitespaceBehavior : int {
    Preserve = 0,         // every space, tab and line break as given
    Trim = 1,             // without leading and trailing white space
    CollapseAndTrim = 2,  // runs of spaces and tabs become one space; lines trimmed; no blank lines at the ends
};

// The attributes of a run beyond the base style. An unset field (empty text,
// zero size, nullopt) means "as the base style"; text with the base style
// carries none.
struct VLMNoteTextAttributes {
    std::optional<bool> bold;
    std::optional<bool> italic;
    bool underline = false;
    bool strikethrough = false;
    QString fontFamily;
    double fontSize = 0; // points; 0 = the base size
    QString foregroundColor; // "#rrggbb" or "#rrggbbaa"
    QString backgroundColor;
    QString linkURL;
    std::optional<VLMNoteTextAlignment> alignment;

    bool isEmpty() const { return *this == VLMNoteTextAttributes(); }
    // Without the fields that equal `style` (they follow the base style).
    VLMNoteTextAttributes relativeTo(const VLMNoteStyle& style) const;
    friend bool operator==(const VLMNoteTextAttributes&, const VLMNoteTextAttributes&) = default;
};

// A file in a note: data stored with the database (the identifier of one of
// the object's attachments) or a linked file outside it.
struct VLMNoteAttachment {
    QString archiveIdentifier;
    QString externalURL; // the URL as stored (absolute, usually file:)
    bool isNull() const { return archiveIdentifier.isEmpty() && externalURL.isEmpty(); }
    friend bool operator==(const VLMNoteAttachment&, const VLMNoteAttachment&) = default;
};

// Keeps access to linked files across runs. The application implements it
// and installs one for the process (VLMNamedObjectNoteTextStorage::setSharedBookmarkCache).
class VLMNoteAttachmentBookmarkCache {
public:
    virtual ~VLMNoteAttachmentBookmarkCache() = default;
    // A file newly linked from a note (the user's permission is fresh).
    virtual void attemptToCacheBookmarkForFileURL(const QUrl& url) = 0;
    // A linked file that moved: the bookmark follows it.
    virtual void attemptToReplaceCacheBookmarkForOriginalURL(const QUrl& originalURL, const QUrl& newURL) = 0;
    // The URL to open a linked file with; empty when nothing is cached for it.
    virtual QUrl securityScopedURLForFileURL(const QUrl& url, bool* isStale) = 0;
    // Drops what is no longer needed; `externalURLsInUse` may be empty when unknown.
    virtual void compactCache(const std::vector<QUrl>& externalURLsInUse) = 0;
    virtual void flushToDisk() = 0;
};

class VLMNamedObjectNoteTextStorage {
public:
    // The object replacement character that stands for an attachment in the text.
    static constexpr char16_t AttachmentCharacter = u'\uFFFC';

    struct Run {
        qsizetype location = 0;
        qsizetype length = 0;
        VLMNoteTextAttributes attributes;
        VLMNoteAttachment attachment; // set: a run of one AttachmentCharacter
        friend bool operator==(const Run&, const Run&) = default;
    };

    VLMNamedObjectNoteTextStorage() = default;
    explicit VLMNamedObjectNoteTextStorage(const VLMNoteStyle& baseStyle, const VLMNamedObject* owner = nullptr)
        : baseStyle_(baseStyle), owner_(owner) {}

    // The base style the attributes are relative to. When the application's
    // base style changes, a storage made earlier still describes its text
    // correctly against this recorded style (writing it back loses nothing),
    // but it shows the old base: callers ask the object again for the new one.
    const VLMNoteStyle& baseStyle() const { return baseStyle_; }
    bool isForBaseStyle(const VLMNoteStyle& style) const { return baseStyle_ == style; }
    // The object whose attachments the storage's archived files are (the attachment reader's owner).
    const VLMNamedObject* owner() const { return owner_; }

    const QString& string() const { return text_; }
    qsizetype length() const { return text_.size(); }
    bool isEmpty() const { return text_.isEmpty(); }
    // Ordered, contiguous, covering the text; neighbours always differ.
    const std::vector<Run>& runs() const { return runs_; }

    void appendText(const QString& text, const VLMNoteTextAttributes& attributes = {});
    void appendAttachment(const VLMNoteAttachment& attachment, const VLMNoteTextAttributes& attributes = {});
    // Sets the attributes of a range (attachments stay where they are); out of range is clipped.
    void setAttributes(qsizetype location, qsizetype length, const VLMNoteTextAttributes& attributes);
    VLMNoteTextAttributes attributesAtIndex(qsizetype index) const;
    void clear();

    // Every attachment run in order; the callback answers false to stop.
    void eachAttachment(const std::function<bool(const Run&)>& body) const;
    // Whether any run has attributes or an attachment.
    bool hasStyles() const;

    // The URL to open a linked file with: through the shared bookmark cache
    // when it knows the file (a stale bookmark is renewed), else as stored.
    QUrl resolvedURLForAttachment(const VLMNoteAttachment& attachment) const;
    // A linked file that moved: every run linking it now links `newURL`, and
    // the bookmark cache follows. Answers how many runs changed.
    int replaceExternalURL(const QString& originalURL, const QString& newURL);

    static void setSharedBookmarkCache(std::shared_ptr<VLMNoteAttachmentBookmarkCache> cache);
    static VLMNoteAttachmentBookmarkCache* sharedBookmarkCache();

    // Same text and runs (base style and owner are not compared).
    bool hasSameContents(const VLMNamedObjectNoteTextStorage& other) const
    {
        return text_ == other.text_ && runs_ == other.runs_;
    }

private:
    void appendRun(const QString& text, const VLMNoteTextAttributes& attributes, const VLMNoteAttachment& attachment);
    void normalize();

    VLMNoteStyle baseStyle_;
    const VLMNamedObject* owner_ = nullptr;
    QString text_;
    std::vector<Run> runs_;
};

Q_DECLARE_METATYPE(VLMNamedObjectNoteTextStorage)
