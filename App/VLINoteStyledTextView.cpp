/*
 * Shows and edits a note in a QTextEdit, converting between the note's runs of attributes and a
 * QTextDocument. fillDocumentWithNoteTextStorage builds the document and
 * noteTextStorageFromDocument reads it back; custom format properties carry what Qt's formats
 * can't hold, such as a colour's stored text or an attachment's identifiers. Input becomes named
 * commands that the delegate may take before the view acts on them. Document changes arrive at
 * documentContentsChanged, which compares heights and tells the delegate, unless settingContents_
 * or refusingEdit_ is set. editingBegan_ turns true at the first reported change and false when
 * focus really leaves.
 */
#include "App/VLINoteStyledTextView.h"

#include "App/Tr.h"
#include "PlatformUI/Pasteboard.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Pasteboard/VLMPasteboardTypes.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextObjectInterface>
#include <QUrl>
#include <cmath>
#include <memory>

namespace velloc {

namespace {

// Properties our formats carry beside Qt's own.
enum : int {
    ForegroundTextProperty = QTextFormat::UserProperty + 10, // the colour as the note stored it
    BackgroundTextProperty = QTextFormat::UserProperty + 11,
    // The identifier and the URL travel on the character itself, so noteTextStorageFromDocument
    // can rebuild the attachment from the format alone.
    AttachmentArchiveProperty = QTextFormat::UserProperty + 12,
    AttachmentURLProperty = QTextFormat::UserProperty + 13,
    AttachmentNameProperty = QTextFormat::UserProperty + 14, // shown only, never stored
};
// Characters with this object type are measured and painted by the handler that
// registerAttachmentObject installs. The same value marks attachments when the document is read
// back and when detectLinks looks for text to leave alone.
constexpr int AttachmentObjectType = QTextFormat::UserObject + 1;

// Writes the form colorFromText reads: opaque red gives "#ff0000", red with alpha 128 gives
// "#ff000080". The alpha is padded to two digits, so 5 becomes "05" and the length stays at nine.
QString colorText(const QColor& color)
{
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexRgb) + QStringLiteral("%1").arg(color.alpha(), 2, 16, QLatin1Char('0'));
}

QColor colorFromText(const QString& text)
{
    // "#rrggbbaa" (the note's order) as well as "#rrggbb".
    if (text.size() == 9 && text.startsWith(QLatin1Char('#'))) {
        // Qt reads nine characters as "#aarrggbb", so the alpha has to be split off first.
        // "#ff000080" becomes red with alpha 128 here; QColor alone would take ff as the alpha and
        // 000080 as the colour. If the last two characters are not hex, the colour stays opaque.
        QColor color(text.left(7));
        bool ok = false;
        const int alpha = text.mid(7, 2).toInt(&ok, 16);
        if (ok)
            color.setAlpha(alpha);
        return color;
    }
    return QColor(text);
}

// Left and Right carry AlignAbsolute because Qt otherwise mirrors them in right-to-left text.
// Natural goes without it and follows the text's direction; noteAlignment relies on this flag to
// tell Natural from Left.
Qt::Alignment qtAlignment(VLMNoteTextAlignment alignment)
{
    switch (alignment) {
    case VLMNoteTextAlignment::Natural: return Qt::AlignLeading;
    case VLMNoteTextAlignment::Left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case VLMNoteTextAlignment::Center: return Qt::AlignHCenter;
    case VLMNoteTextAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case VLMNoteTextAlignment::Justified: return Qt::AlignJustify;
    }
    return Qt::AlignLeading;
}

VLMNoteTextAlignment noteAlignment(Qt::Alignment alignment)
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignJustify)
        return VLMNoteTextAlignment::Justified;
    if (horizontal & Qt::AlignHCenter)
        return VLMNoteTextAlignment::Center;
    // AlignLeft and AlignLeading are the same bit, as are AlignRight and AlignTrailing, so the
    // absolute flag must be tested before the plain bits. AlignRight with AlignAbsolute gives
    // Right here, while a bare AlignLeading falls through to Natural.
    if (horizontal & Qt::AlignAbsolute)
        return (horizontal & Qt::AlignRight) ? VLMNoteTextAlignment::Right : VLMNoteTextAlignment::Left;
    if (horizontal & Qt::AlignTrailing)
        return VLMNoteTextAlignment::Right;
    return VLMNoteTextAlignment::Natural;
}

// Sets a property just for what the attributes state, leaving the rest to the document's default
// font. That matters on the way back, where attributesForCharFormat treats the presence of a
// property as a statement by the text. Alignment is not handled here, since it belongs to the
// paragraph.
QTextCharFormat charFormatForAttributes(const VLMNoteTextAttributes& a)
{
    QTextCharFormat f;
    // An engaged value of false is written as Normal weight, so text can be explicitly not bold
    // inside a note whose base style is bold.
    if (a.bold)
        f.setFontWeight(*a.bold ? QFont::Bold : QFont::Normal);
    if (a.italic)
        f.setFontItalic(*a.italic);
    if (a.underline)
        f.setFontUnderline(true);
    if (a.strikethrough)
        f.setFontStrikeOut(true);
    if (!a.fontFamily.isEmpty())
        f.setFontFamilies(QStringList{a.fontFamily});
    if (a.fontSize > 0)
        f.setFontPointSize(a.fontSize);
    if (!a.foregroundColor.isEmpty()) {
        f.setForeground(colorFromText(a.foregroundColor));
        // The original text is kept beside the brush so that storedColor can return it unchanged.
        f.setProperty(ForegroundTextProperty, a.foregroundColor);
    }
    if (!a.backgroundColor.isEmpty()) {
        f.setBackground(colorFromText(a.backgroundColor));
        f.setProperty(BackgroundTextProperty, a.backgroundColor);
    }
    if (!a.linkURL.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(a.linkURL);
    }
    return f;
}

// Returns the note's own spelling of a colour as long as it still means the colour of the brush,
// so an untouched "#FF0000" is not rewritten as "#ff0000". If the brush has changed since, the two
// differ and the text is made from the brush instead.
QString storedColor(const QTextFormat& f, int brushProperty, int textProperty)
{
    const QColor color = f.brushProperty(brushProperty).color();
    const QString stored = f.stringProperty(textProperty);
    if (!stored.isEmpty() && colorFromText(stored) == color)
        return stored;
    return colorText(color);
}

// The reverse of charFormatForAttributes. Each attribute is read only if the format has the
// property, because Qt's getters return defaults for missing ones and those would look like
// choices made in the text. The alignment comes from the caller's paragraph, and the result is
// finally expressed relative to the base style.
VLMNoteTextAttributes attributesForCharFormat(const QTextCharFormat& f, std::optional<VLMNoteTextAlignment> alignment,
                                              const VLMNoteStyle& base)
{
    VLMNoteTextAttributes a;
    // DemiBold and heavier count as bold, the same threshold the Ctrl+B toggle in keyPressEvent
    // uses.
    if (f.hasProperty(QTextFormat::FontWeight))
        a.bold = f.fontWeight() >= QFont::DemiBold;
    if (f.hasProperty(QTextFormat::FontItalic))
        a.italic = f.fontItalic();
    if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline))
        a.underline = f.fontUnderline();
    if (f.hasProperty(QTextFormat::FontStrikeOut))
        a.strikethrough = f.fontStrikeOut();
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = f.fontFamilies().toStringList();
        // A note attribute holds one family, so any fallback families in the format are dropped.
        if (!families.isEmpty())
            a.fontFamily = families.first();
    }
    if (f.hasProperty(QTextFormat::FontPointSize))
        a.fontSize = f.fontPointSize();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.brushProperty(QTextFormat::ForegroundBrush).style() != Qt::NoBrush)
        a.foregroundColor = storedColor(f, QTextFormat::ForegroundBrush, ForegroundTextProperty);
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.brushProperty(QTextFormat::BackgroundBrush).style() != Qt::NoBrush)
        a.backgroundColor = storedColor(f, QTextFormat::BackgroundBrush, BackgroundTextProperty);
    if (f.isAnchor() && !f.anchorHref().isEmpty())
        a.linkURL = f.anchorHref();
    a.alignment = alignment;
    return a.relativeTo(base);
}

// Draws an attachment as a rounded label with the file's name.
} // namespace

// The document layout finds the drawing interface through the meta-object system, so both Q_OBJECT
// and Q_INTERFACES are needed, as is the .moc include at the end of the file.
class VLINoteAttachmentObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    // Picks the text to show: the name the file was attached under, else the last path component
    // of the URL, else a translated generic word. Both measuring and drawing go through here, so
    // the box fits what is painted in it.
    static QString label(const QTextFormat& format)
    {
        const QString url = format.stringProperty(AttachmentURLProperty);
        QString name = format.stringProperty(AttachmentNameProperty);
        if (name.isEmpty() && !url.isEmpty())
            name = QUrl(url).fileName();
        return name.isEmpty() ? Tr::tr("Attachment") : name;
    }
    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        // The format's font is resolved against the document's default, as in drawObject. If the
        // two differed, the label would be measured in one font and painted in another.
        const QFontMetricsF metrics(format.toCharFormat().font().resolve(document->defaultFont()));
        // The extra 12 leaves 6 on either side of the centred text, so a label 40 wide takes 52.
        return {metrics.horizontalAdvance(label(format)) + 12, metrics.height() + 2};
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int, const QTextFormat& format) override
    {
        // The painter is shared with the rest of the document's drawing, so its pen, brush, font
        // and hints must be put back by the restore below.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QPalette palette = QGuiApplication::palette();
        QColor fill = palette.color(QPalette::Highlight);
        fill.setAlphaF(0.18f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
        painter->setPen(palette.color(QPalette::Text));
        painter->setFont(format.toCharFormat().font().resolve(document->defaultFont()));
        painter->drawText(rect, Qt::AlignCenter, label(format));
        painter->restore();
    }
};

namespace {

// A handler belongs to one document's layout, so every document that may show or measure
// attachments has to pass through here, including the temporary copy in heightOfContentForWidth.
// One stateless object serves them all; its parent is qApp, so the application must exist before
// the first call.
void registerAttachmentObject(QTextDocument* document)
{
    static VLINoteAttachmentObject* object = new VLINoteAttachmentObject(qApp);
    document->documentLayout()->registerHandler(AttachmentObjectType, object);
}

// Links look like links on screen only; the document keeps no such format.
class LinkHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;
    // Supplies the palette for the link colour; while it is null the application's palette is
    // used.
    QWidget* view = nullptr;

protected:
    void highlightBlock(const QString&) override
    {
        const QTextBlock block = currentBlock();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            QTextCharFormat look = fragment.charFormat();
            look.setFontUnderline(true);
            look.setForeground(view ? view->palette().color(QPalette::Link) : QGuiApplication::palette().color(QPalette::Link));
            // setFormat counts from the start of the block while fragments count from the start of
            // the document, hence the subtraction. A link at 105 in a block starting at 100 is
            // formatted from 5. The look stays in the layout, so attributesForCharFormat never
            // sees this underline or colour.
            setFormat(fragment.position() - block.position(), fragment.length(), look);
        }
    }
};

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:https?|ftp|file)://[^\s<>"]+[^\s<>".,;:!?)\]]|www\.[^\s<>"]+[^\s<>".,;:!?)\]]|[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"));
    return pattern;
}

} // namespace

// ---- conversions ----

void VLINoteStyledTextView::fillDocumentWithNoteTextStorage(QTextDocument* document,
                                                            const VLMNamedObjectNoteTextStorage& storage)
{
    registerAttachmentObject(document);
    document->clear();
    // Files kept in the database show by the names they were attached under.
    QHash<QString, QString> attachmentNames;
    if (auto* task = dynamic_cast<const VLMTask*>(storage.owner()))
        for (const VLMAttachment* attachment : task->attachments())
            attachmentNames.insert(attachment->persistentIdentifier(), attachment->name());
    // The base style becomes the document's default font and alignment, so that runs need to carry
    // just their differences from it. A run without attributes gets an empty format and follows
    // these defaults.
    const VLMNoteStyle& base = storage.baseStyle();
    QFont font(base.fontFamily);
    if (base.fontSize > 0)
        font.setPointSizeF(base.fontSize);
    font.setBold(base.bold);
    font.setItalic(base.italic);
    document->setDefaultFont(font);
    QTextOption option = document->defaultTextOption();
    option.setAlignment(qtAlignment(base.alignment));
    document->setDefaultTextOption(option);

    QTextCursor cursor(document);
    // Grouping the insertions makes them one change: contentsChanged is emitted once, at the
    // closing endEditBlock, and not for each run.
    cursor.beginEditBlock();
    // Each paragraph's alignment is that of its first character (its line
    // break for an empty one).
    const QString& text = storage.string();
    auto blockFormatAt = [&](qsizetype index) {
        QTextBlockFormat format;
        // The index is held to the last character for the empty paragraph after a final line
        // break. In "ab\n" the second paragraph asks for index 3 and gets the alignment of the
        // break at 2. An empty note gives -1, and the format then states no alignment.
        const qsizetype probe = std::min(index, storage.length() - 1);
        if (probe >= 0)
            if (const auto alignment = storage.attributesAtIndex(probe).alignment)
                format.setAlignment(qtAlignment(*alignment));
        return format;
    };
    // A cleared document already has one block, which no insertBlock creates, so its format is set
    // directly.
    cursor.setBlockFormat(blockFormatAt(0));
    for (const VLMNamedObjectNoteTextStorage::Run& run : storage.runs()) {
        VLMNoteTextAttributes attributes = run.attributes;
        attributes.alignment.reset();
        QTextCharFormat format = charFormatForAttributes(attributes);
        if (!run.attachment.isNull()) {
            format.setObjectType(AttachmentObjectType);
            format.setProperty(AttachmentArchiveProperty, run.attachment.archiveIdentifier);
            format.setProperty(AttachmentURLProperty, run.attachment.externalURL);
            if (!attachmentNames.isEmpty())
                format.setProperty(AttachmentNameProperty, attachmentNames.value(run.attachment.archiveIdentifier));
            // An attachment takes exactly one character in the document, as in the note, which
            // keeps positions in the two interchangeable.
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
            continue;
        }
        const QString part = text.mid(run.location, run.length);
        qsizetype start = 0;
        // Runs to part.size() inclusive so that the text after the last break is flushed too. For
        // "ab\ncd" at location 10, "ab" goes in at i = 2, a block is opened with the alignment
        // found at 13, and "cd" follows at i = 5.
        for (qsizetype i = 0; i <= part.size(); ++i) {
            if (i < part.size() && part.at(i) != QLatin1Char('\n'))
                continue;
            if (i > start)
                cursor.insertText(part.mid(start, i - start), format);
            if (i < part.size())
                cursor.insertBlock(blockFormatAt(run.location + i + 1), format);
            start = i + 1;
        }
    }
    cursor.endEditBlock();
}

// Walks blocks and their fragments in order, turning each boundary between blocks into one "\n".
// The document is not changed; the base style and owner must come from the caller, because the
// document doesn't carry them.
VLMNamedObjectNoteTextStorage VLINoteStyledTextView::noteTextStorageFromDocument(const QTextDocument* document,
                                                                                 const VLMNoteStyle& baseStyle,
                                                                                 const VLMNamedObject* owner)
{
    VLMNamedObjectNoteTextStorage storage(baseStyle, owner);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat blockFormat = block.blockFormat();
        std::optional<VLMNoteTextAlignment> alignment;
        // An alignment is recorded only where the paragraph states one; otherwise it stays unset
        // and the note's base applies.
        if (blockFormat.hasProperty(QTextFormat::BlockAlignment))
            alignment = noteAlignment(blockFormat.alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const VLMNoteTextAttributes attributes = attributesForCharFormat(format, alignment, baseStyle);
            if (format.objectType() == AttachmentObjectType) {
                VLMNoteAttachment attachment{format.stringProperty(AttachmentArchiveProperty),
                                             format.stringProperty(AttachmentURLProperty)};
                // Neighbouring characters with equal formats share a fragment, so the same file
                // attached twice in a row arrives as one fragment of length 2 and must yield two
                // attachments.
                for (int i = 0; i < fragment.length(); ++i)
                    storage.appendAttachment(attachment, attributes);
                continue;
            }
            QString text = fragment.text();
            // A paragraph or line separator typed inside a block is a line break of the note.
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            storage.appendText(text, attributes);
        }
        const QTextBlock next = block.next();
        // The break takes the alignment of the paragraph it ends, which is how an empty paragraph
        // keeps its own. Its character attributes come from the next block, where insertBlock put
        // them when the document was filled. The last block adds no break, so reading back doesn't
        // lengthen the note.
        if (next.isValid())
            storage.appendText(QStringLiteral("\n"), attributesForCharFormat(next.charFormat(), alignment, baseStyle));
    }
    return storage;
}

// ---- the view ----

VLINoteStyledTextView::VLINoteStyledTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    // The shortcut in heightOfContentForWidth requires a margin of 0. The space above and below
    // the text comes from the viewport margins instead, and is added to the height separately.
    document()->setDocumentMargin(0);
    setViewportMargins(0, int(TextContainerInsetHeight), 0, int(TextContainerInsetHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    registerAttachmentObject(document());
    setDrawsBackground(false);
    auto* highlighter = new LinkHighlighter(document());
    highlighter->view = this;
    highlighter_ = highlighter;
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent couldn't
    // switch to the link cursor on hovering.
    viewport()->setMouseTracking(true);
    // Connected last, so nothing done to the document during construction reaches the slot.
    connect(document(), &QTextDocument::contentsChanged, this, &VLINoteStyledTextView::documentContentsChanged);
}

VLINoteStyledTextView::~VLINoteStyledTextView() = default;

// Runs `body` with documentContentsChanged kept from telling the delegate. The earlier value is
// put back, not simply false, so an inner call doesn't end the silence of an outer one.
template <class Body>
void VLINoteStyledTextView::withoutReportingEdits(Body&& body)
{
    const bool was = settingContents_;
    settingContents_ = true;
    body();
    settingContents_ = was;
}

// Replaces the whole text without counting as an edit, and leaves editingBegan_ as it was. The
// selection survives as far as the new text reaches: 5 to 9 becomes 5 to 7 in a note of length 7.
// It is restored from start to end, whichever way it was made.
void VLINoteStyledTextView::setNoteTextStorage(const VLMNamedObjectNoteTextStorage& storage)
{
    const QTextCursor old = textCursor();
    const int start = old.selectionStart();
    const int end = old.selectionEnd();
    baseStyle_ = storage.baseStyle();
    owner_ = storage.owner();
    withoutReportingEdits([&] {
        const bool undo = document()->isUndoRedoEnabled();
        // Switching undo off clears the history, so undo can't bring back the contents that were
        // just replaced. The previous setting returns once the document is filled.
        document()->setUndoRedoEnabled(false);
        fillDocumentWithNoteTextStorage(document(), storage);
        document()->setUndoRedoEnabled(undo);
        const int length = int(storage.length());
        QTextCursor cursor(document());
        cursor.setPosition(std::min(start, length));
        cursor.setPosition(std::min(end, length), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        // What the user types next looks like the note's base.
        setCurrentCharFormat(QTextCharFormat());
    });
    updateGeometry();
}

VLMNamedObjectNoteTextStorage VLINoteStyledTextView::noteTextStorage() const
{
    return noteTextStorageFromDocument(document(), baseStyle_, owner_);
}

void VLINoteStyledTextView::setDrawsBackground(bool draws)
{
    drawsBackground_ = draws;
    viewport()->setAutoFillBackground(draws);
    setAutoFillBackground(draws);
    QPalette palette = this->palette();
    // A transparent Base brush lets what lies behind the view show through. When drawing is turned
    // on again the brush is taken from the application's palette, since the view's own was
    // overwritten.
    if (!draws)
        palette.setBrush(QPalette::Base, Qt::transparent);
    else
        palette.setBrush(QPalette::Base, QGuiApplication::palette().brush(QPalette::Base));
    setPalette(palette);
}

bool VLINoteStyledTextView::allowsUndo() const
{
    return isUndoRedoEnabled();
}

void VLINoteStyledTextView::setAllowsUndo(bool allows)
{
    setUndoRedoEnabled(allows);
}

bool VLINoteStyledTextView::isSelectable() const
{
    return textInteractionFlags() & Qt::TextSelectableByMouse;
}

// Links stay reachable by mouse either way. A selectable view takes focus by click but not by Tab,
// and an unselectable one takes none.
void VLINoteStyledTextView::setSelectable(bool selectable)
{
    Qt::TextInteractionFlags flags = textInteractionFlags();
    flags.setFlag(Qt::TextSelectableByMouse, selectable);
    flags.setFlag(Qt::TextSelectableByKeyboard, selectable);
    flags.setFlag(Qt::LinksAccessibleByMouse, true);
    setTextInteractionFlags(flags);
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
}

void VLINoteStyledTextView::setEditable(bool editable)
{
    // Must be read before setReadOnly, which replaces the interaction flags. An editable view is
    // always made selectable; a read-only one keeps what it had.
    const bool selectable = isSelectable();
    setReadOnly(!editable);
    setSelectable(selectable || editable);
}

// Turns addresses in the text into anchors without reporting an edit to the delegate. Text that
// already overlaps a link or an attachment is left as it is, so running it again adds nothing to
// links it has made.
void VLINoteStyledTextView::detectLinks()
{
    if (!isRichText())
        return;
    withoutReportingEdits([&] {
        // Turning undo off drops the history: only when there is none to keep
        // (otherwise the new links are one more step of it).
        const bool undo = document()->isUndoRedoEnabled();
        const bool keepHistory = document()->isUndoAvailable() || document()->isRedoAvailable();
        if (!keepHistory)
            document()->setUndoRedoEnabled(false);
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            auto matches = linkPattern().globalMatch(text);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                QTextCursor cursor(document());
                cursor.setPosition(block.position() + int(match.capturedStart()));
                cursor.setPosition(block.position() + int(match.capturedEnd()), QTextCursor::KeepAnchor);
                bool linked = false;
                // The fragments are read afresh for each match, because merging a link's format
                // can split them. Ranges are half-open: for a match from 5 to 20, a linked
                // fragment from 0 to 5 only touches it and doesn't count as overlapping.
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    const int from = fragment.position();
                    const int to = from + fragment.length();
                    if (to > cursor.selectionStart() && from < cursor.selectionEnd()
                        && (fragment.charFormat().isAnchor() || fragment.charFormat().objectType() == AttachmentObjectType))
                        linked = true;
                }
                if (linked)
                    continue;
                QString href = match.captured();
                if (href.startsWith(QLatin1String("www.")))
                    href.prepend(QLatin1String("http://"));
                else if (!href.contains(QLatin1String("://")))
                    href.prepend(QLatin1String("mailto:"));
                QTextCharFormat link;
                link.setAnchor(true);
                link.setAnchorHref(href);
                // Merging keeps the font and colours the text already had, where setting the
                // format would drop them.
                cursor.mergeCharFormat(link);
            }
        }
        if (!keepHistory)
            document()->setUndoRedoEnabled(undo);
    });
}

QStringList VLINoteStyledTextView::readablePasteboardTypes() const
{
    QStringList types{QStringLiteral("text/plain"), QStringLiteral("text/html")};
    if (importsGraphics_)
        types << QStringLiteral("text/uri-list");
    return types;
}

bool VLINoteStyledTextView::handleEndEditingEvent()
{
    // With no delegate the answer is false, meaning nobody ended the editing.
    return delegate_ && delegate_->endEditingInNoteTextView(this);
}

// Tells whether a movement command would carry the caret out of the note, and where it leaves. The
// point is in viewport coordinates and is filled in even when the answer is false. Commands not
// named below are treated as leaving at the top.
bool VLINoteStyledTextView::willExitWithSelector(const QString& command, QPointF* exitPoint) const
{
    const QTextCursor cursor = textCursor();
    QTextCursor start(document());
    start.setPosition(cursor.selectionStart());
    QTextCursor end(document());
    end.setPosition(cursor.selectionEnd());
    const QRect top = cursorRect(start);
    const QRect bottom = cursorRect(end);
    const bool empty = document()->isEmpty();
    auto answer = [&](const QRect& rect, bool atBottom, bool exits) {
        if (exitPoint)
            *exitPoint = QPointF(rect.x(), atBottom ? rect.bottom() : rect.top());
        return exits;
    };
    if (command == QLatin1String("moveDown:")) {
        QTextCursor last(document());
        last.movePosition(QTextCursor::End);
        // Comparing caret rectangles works by lines as laid out, so a long paragraph wrapped over
        // three lines is left only from its third. The end of the selection counts here, its start
        // for moving up.
        return answer(bottom, true, empty || bottom.bottom() == cursorRect(last).bottom());
    }
    if (command == QLatin1String("moveUp:")) {
        QTextCursor first(document());
        return answer(top, false, empty || top.top() == cursorRect(first).top());
    }
    if (command == QLatin1String("scrollPageDown:"))
        return answer(bottom, true, true);
    return answer(top, false, true);
}

// Translates a key into a command name, or an empty string when the key is not a command and
// should reach QTextEdit. Arrow and page keys count only without modifiers, so Shift+Down still
// extends the selection.
QString VLINoteStyledTextView::commandForKeyEvent(const QKeyEvent& event)
{
    // Keys on the keypad carry an extra modifier; without removing it, its arrows would fail the
    // comparisons with NoModifier.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Tested before Shift and Alt, so Ctrl+Shift+Return does nothing rather than inserting a
        // line.
        if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
            return QStringLiteral("noop:");
        if (modifiers & (Qt::ShiftModifier | Qt::AltModifier))
            return QStringLiteral("insertNewlineIgnoringFieldEditor:");
        return QStringLiteral("insertLineBreak:");
    case Qt::Key_Escape:
        return QStringLiteral("cancelOperation:");
    case Qt::Key_Tab:
        if (modifiers & Qt::AltModifier)
            return QStringLiteral("insertTabIgnoringFieldEditor:");
        return (modifiers & Qt::ShiftModifier) ? QStringLiteral("insertBacktab:") : QStringLiteral("insertTab:");
    case Qt::Key_Backtab:
        return QStringLiteral("insertBacktab:");
    case Qt::Key_Up:
        return modifiers == Qt::NoModifier ? QStringLiteral("moveUp:") : QString();
    case Qt::Key_Down:
        return modifiers == Qt::NoModifier ? QStringLiteral("moveDown:") : QString();
    case Qt::Key_PageUp:
        return modifiers == Qt::NoModifier ? QStringLiteral("scrollPageUp:") : QString();
    case Qt::Key_PageDown:
        return modifiers == Qt::NoModifier ? QStringLiteral("scrollPageDown:") : QString();
    default:
        return {};
    }
}

// A width of zero or less stands for the view's current width. The result is rounded up before
// both insets are added: text 31.2 high counts as 32, so the last line isn't clipped.
double VLINoteStyledTextView::heightOfContentForWidth(double width) const
{
    if (width <= 0)
        width = viewport()->width() > 0 ? viewport()->width() : this->width();
    width = std::max(1.0, width);
    // The view's own layout follows every key, a block at a time: at its own
    // width it is the answer, and copying the note to lay all of it out again
    // would cost a whole note's layout per key.
    const QTextDocument* own = document();
    if (own->textWidth() == width && own->documentMargin() == 0)
        return std::ceil(own->size().height()) + 2 * TextContainerInsetHeight;
    std::unique_ptr<QTextDocument> measuring(own->clone());
    // The copy has a layout of its own with no handler yet; attachments would otherwise not be
    // measured at their label's size.
    registerAttachmentObject(measuring.get());
    measuring->setDocumentMargin(0);
    measuring->setDefaultFont(own->defaultFont());
    measuring->setTextWidth(width);
    return std::ceil(measuring->size().height()) + 2 * TextContainerInsetHeight;
}

QSize VLINoteStyledTextView::sizeHint() const
{
    // Remembers the height handed to the layout, which documentContentsChanged compares with to
    // decide whether to ask for a new one.
    geometryHeight_ = heightOfContentForWidth();
    return {QTextEdit::sizeHint().width(), int(geometryHeight_)};
}

QSize VLINoteStyledTextView::minimumSizeHint() const
{
    return {0, int(2 * TextContainerInsetHeight)};
}

// Runs after every change to the document, whether typed, pasted or dropped. The delegate hears
// that editing began before it hears of the first change, and hears it once until focusOutEvent
// resets editingBegan_.
void VLINoteStyledTextView::documentContentsChanged()
{
    if (settingContents_) {
        // New contents: the layouts above measure them when they next ask.
        updateGeometry();
        return;
    }
    // Only a change of height concerns the layouts above: a key within a
    // line asks them for nothing.
    const double height = heightOfContentForWidth();
    if (height != geometryHeight_) {
        geometryHeight_ = height;
        updateGeometry();
    }
    // Tested after the height so that the geometry stays right even while the delegate is kept
    // out.
    if (refusingEdit_)
        return;
    if (!editingBegan_) {
        editingBegan_ = true;
        if (delegate_)
            delegate_->noteTextViewDidBeginEditing(this);
    }
    if (delegate_)
        delegate_->noteTextViewDidChange(this);
}

bool VLINoteStyledTextView::performDefaultCommand(const QString& command, QKeyEvent* event)
{
    if (command == QLatin1String("noop:") || command == QLatin1String("cancelOperation:"))
        return true; // nothing, and the key goes no further
    if (command == QLatin1String("insertLineBreak:") || command == QLatin1String("insertNewlineIgnoringFieldEditor:")) {
        // QTextEdit turns Shift+Return into a line separator inside the paragraph. A plain Return
        // in its place makes both commands start a new paragraph, whatever modifiers were held.
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QTextEdit::keyPressEvent(&plain);
        return true;
    }
    if (command == QLatin1String("insertTab:") || command == QLatin1String("insertTabIgnoringFieldEditor:")) {
        // Inserting through a cursor bypasses the view's read-only state, so it has to be checked
        // here.
        if (!isReadOnly())
            textCursor().insertText(QStringLiteral("\t"));
        return true;
    }
    if (command == QLatin1String("insertBacktab:")) {
        focusNextPrevChild(false);
        return true;
    }
    QTextEdit::keyPressEvent(event);
    return true;
}

// Until a change has been reported, the delegate is asked on each key whether editing may begin,
// arrows included. A key then goes to the command table, next to the Ctrl shortcuts, and last to
// QTextEdit.
void VLINoteStyledTextView::keyPressEvent(QKeyEvent* event)
{
    if (!editingBegan_ && !isReadOnly() && delegate_ && !delegate_->noteTextViewShouldBeginEditing(this)) {
        // Editing refused: the key may move or select, never change the note.
        refusingEdit_ = true;
        // The base class handles the key as in a read-only view, and refusingEdit_ keeps anything
        // that still changes from being reported as an edit.
        setReadOnly(true);
        QTextEdit::keyPressEvent(event);
        setReadOnly(false);
        refusingEdit_ = false;
        return;
    }
    const QString command = commandForKeyEvent(*event);
    if (!command.isEmpty()) {
        // The delegate has first say on every command; the default runs only if it declines. The
        // event is accepted both ways, so the key doesn't travel on to a parent widget.
        if (delegate_ && delegate_->noteTextViewDoCommandBySelector(this, command)) {
            event->accept();
            return;
        }
        performDefaultCommand(command, event);
        event->accept();
        return;
    }
    if ((event->modifiers() & Qt::ControlModifier) && !isReadOnly()) {
        // Holds just the toggled property, so merging leaves other styling alone. It also serves
        // as the sign that a shortcut matched: for any other key it stays empty and the event goes
        // on to QTextEdit.
        QTextCharFormat format;
        const QTextCharFormat current = currentCharFormat();
        switch (event->key()) {
        case Qt::Key_B: format.setFontWeight(current.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold); break;
        case Qt::Key_I: format.setFontItalic(!current.fontItalic()); break;
        case Qt::Key_U: format.setFontUnderline(!current.fontUnderline()); break;
        default: break;
        }
        if (format.propertyCount() > 0) {
            mergeCurrentCharFormat(format);
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void VLINoteStyledTextView::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text doesn't come through keyPressEvent, so the delegate's permission is asked for
    // here as well.
    if (!editingBegan_ && !isReadOnly() && delegate_ && !delegate_->noteTextViewShouldBeginEditing(this)) {
        event->ignore();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

// The delegate is called on both sides of the base handler: first while the focus change is still
// to be processed, then once it has been.
void VLINoteStyledTextView::focusInEvent(QFocusEvent* event)
{
    if (delegate_)
        delegate_->noteTextViewWillBecomeFirstResponder(this);
    QTextEdit::focusInEvent(event);
    if (delegate_)
        delegate_->noteTextViewBecameFirstResponder(this, true);
}

void VLINoteStyledTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // A menu or another window in front leaves the edit going on.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // The next key will ask the delegate for permission again. The end of editing is reported even
    // if nothing was changed, so the delegate can't assume a matching begin.
    editingBegan_ = false;
    if (delegate_) {
        delegate_->noteTextViewBecameFirstResponder(this, false);
        delegate_->noteTextViewDidEndEditing(this);
    }
}

void VLINoteStyledTextView::mousePressEvent(QMouseEvent* event)
{
    // Told before anything else, so the delegate hears of presses that go on to open a link too.
    if (delegate_)
        delegate_->noteTextViewReceivedMouseDown(this, event->modifiers());
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        const QString href = anchorAt(event->position().toPoint());
        if (!href.isEmpty()) {
            const QUrl url(href);
            // An opener set on the view takes precedence over the desktop's. The press ends here,
            // so following a link doesn't move the caret.
            if (linkOpener_)
                linkOpener_(url);
            else
                QDesktopServices::openUrl(url);
            event->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

void VLINoteStyledTextView::mouseMoveEvent(QMouseEvent* event)
{
    const bool overLink = (event->modifiers() & Qt::ControlModifier) && !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(event);
}

bool VLINoteStyledTextView::canInsertFromMimeData(const QMimeData* source) const
{
    // Rows dragged over a note that is not being edited are the outline's to
    // place: they never become text of the note.
    if (!editingBegan_ && source->hasFormat(platform::mimeTypeForPasteboardType(DraggedTasksPboardType)))
        return false;
    // Mirrors the first branch of insertFromMimeData; the two conditions need to stay the same for
    // accepted URLs to be handled there.
    if (source->hasUrls() && importsGraphics_)
        return true;
    return QTextEdit::canInsertFromMimeData(source);
}

void VLINoteStyledTextView::insertFromMimeData(const QMimeData* source)
{
    if (source->hasUrls() && importsGraphics_) {
        // Files are linked from the note; other addresses become links.
        QTextCursor cursor = textCursor();
        // All URLs of one paste or drop become a single undo step and a single contentsChanged.
        cursor.beginEditBlock();
        bool attached = false;
        for (const QUrl& url : source->urls()) {
            if (url.isLocalFile()) {
                QTextCharFormat format;
                format.setObjectType(AttachmentObjectType);
                // A linked file has no archive identifier, and no name property is set either, so
                // its label comes from the URL's file name.
                format.setProperty(AttachmentArchiveProperty, QString());
                format.setProperty(AttachmentURLProperty, url.toString(QUrl::FullyEncoded));
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
                attached = true;
            } else {
                QTextCharFormat link;
                link.setAnchor(true);
                link.setAnchorHref(url.toString());
                cursor.insertText(url.toString(), link);
            }
        }
        cursor.endEditBlock();
        // Comes after endEditBlock, so the text is complete and the change itself has already been
        // reported. Plain links alone don't trigger it.
        if (attached && delegate_)
            delegate_->noteTextViewDidInsertAttachments(this);
        return;
    }
    // Pasted rich text keeps its styles but not its page colours and sizes.
    if (source->hasHtml()) {
        QTextDocumentFragment fragment = QTextDocumentFragment::fromHtml(source->html());
        textCursor().insertFragment(fragment);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

} // namespace velloc

#include "VLINoteStyledTextView.moc"
