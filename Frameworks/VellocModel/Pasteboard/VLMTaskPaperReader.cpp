// Plain text and TaskPaper → pasted items (see the header).
#include "VellocModel/Pasteboard/VLMTaskPaperReader.h"
#include "VellocModel/Pasteboard/VLMPasteboardItemsPrivate.h"

#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/VLMTr.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <memory>

namespace {

using namespace vlm_pasteboard;

const QChar Backslash = QLatin1Char('\\');

// A tag: "@" at the start or after whitespace, a name of characters other
// than whitespace and parentheses, and at once an optional "(value)".
const QRegularExpression& tagPattern()
{
    // Group 1 is the name, group 2 the value without its parentheses; the value ends at the first
    // ")". The "@" needs the start or whitespace before it, so "ann@home" holds no tag, and
    // neither does the escaped "\@home", which therefore stays in the name until unescapedName()
    // drops the backslash.
    static const QRegularExpression pattern(QStringLiteral(R"((?:^|(?<=\s))@([^\s()]+)(?:\(([^)]*)\))?)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Matches a single tag that reaches the very end of the text. The whitespace before it is part of
// the match, so the start of the match is where the remaining text ends.
const QRegularExpression& trailingTagPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:^|\s)@[^\s()]+(?:\([^)]*\))?\z)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The length of the text without its trailing tags and whitespace.
qsizetype headLength(const QString& text)
{
    // Cuts one tag per round, working backwards: "Work: @due(2024-01-02) @home" loses " @home",
    // then " @due(2024-01-02)", and 5 is returned, the length of "Work:". A match is never empty,
    // so the loop ends; a text of tags alone gives 0.
    qsizetype end = text.size();
    for (;;) {
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        const QRegularExpressionMatch match = trailingTagPattern().match(QStringView(text).left(end));
        if (!match.hasMatch())
            return end;
        end = match.capturedStart(0);
    }
}

// A "-" counts only when it stands alone or has whitespace after it: "- Call" is an action, "-5
// degrees" is not.
bool startsAsAction(const QString& text) { return text.startsWith(u'-') && (text.size() == 1 || text.at(1).isSpace()); }

// A project line: its head ends with a colon (an escaped note line's ends with a backslash).
bool readsAsProject(const QString& text)
{
    // The dash is tested first, so "- Buy:" stays an action in spite of its colon.
    if (startsAsAction(text))
        return false;
    const qsizetype head = headLength(text);
    return head > 0 && text.at(head - 1) == u':';
}

// Turns "\\", "\@" and "\-" into their second character. Must run after the tags are taken out,
// since an unescaped "@" would read as one.
QString unescapedName(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        // Both characters of a pair are consumed at once, so the second backslash of "\\@" can't
        // also escape the "@": the result is "\@". A backslash before another character, or at the
        // end, stays as it is.
        if (c == Backslash && (next == Backslash || next == u'@' || next == u'-')) {
            out += next;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A leading backslash marks a note line that would otherwise have read as an item, such as "\- not
// a task", which gives "- not a task". Without one the line is returned untouched, backslashes
// further in included.
QString unescapedNoteLine(const QString& line)
{
    if (!line.startsWith(Backslash))
        return line;
    QString out = line.mid(1);
    // A line that would have read as a project had one more backslash after its colon.
    const qsizetype head = headLength(out);
    // Walks back over the run of backslashes at the end of the head and drops one if a colon
    // stands before the run: "\Name:\" becomes "Name:", and "\Name:\\" becomes "Name:\". Tags
    // after the head are kept.
    qsizetype k = head;
    while (k > 0 && out.at(k - 1) == Backslash)
        --k;
    if (k < head && k > 0 && out.at(k - 1) == u':')
        out.remove(head - 1, 1);
    return out;
}

// Takes "yyyy-MM-dd HH:mm" or a day alone, which means the start of that day. Both are read as
// local time and returned in UTC; what fits neither form gives nullopt, and the callers then leave
// the value unset.
std::optional<QDateTime> readDate(const QString& value)
{
    const QString text = value.trimmed();
    const QLocale c = QLocale::c();
    QDateTime date = c.toDateTime(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!date.isValid()) {
        const QDate day = c.toDate(text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            date = day.startOfDay();
    }
    if (!date.isValid() || date.date().year() < 1 || date.date().year() > 9999)
        return std::nullopt;
    return date.toUTC();
}

// "30m", "2h", "1h30m" (the writer's), also "90" (minutes).
std::optional<qint64> readEstimate(const QString& value)
{
    // Both parts are optional, so blank text matches too and is turned away by the test on the
    // captures. The digit limits keep the sum far inside qint64. "1h30m" gives 1 * 60 + 30 = 90.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(?:(\d{1,6})\s*h)?\s*(?:(\d{1,7})\s*m?)?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return std::nullopt;
    return match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong();
}

struct Line {
    int level = 0;
    QString text; // without the indentation
};

enum class LineKind { Action, Project, Note };

// An item line with the note lines that follow it and the items indented below it. Children are
// held by pointer so that a node's address stays valid while its parent's vector grows; read()
// keeps raw pointers to nodes.
struct Node {
    LineKind kind = LineKind::Action;
    int level = 0;
    QString text;
    QStringList noteLines;
    std::vector<std::unique_ptr<Node>> children;
};

// Works in two passes: read() turns the lines into a tree of nodes by indentation, then makeItem()
// turns the tree into items. The second pass needs the complete tree, because whether a "Name:"
// line is a folder or a project depends on its children.
class Reader {
public:
    explicit Reader(const VLMPasteboardLimits& limits) : limits_(limits) {}

    std::optional<VLMPastedItems> read(const QString& text, platform::Error* outError)
    {
        // Tested before any splitting, so the work done on an oversized text stays small.
        if (text.size() > limits_.maximumSize) {
            platform::setError(outError, refusedDataError(VLMTr::tr("The text is too large to paste.")));
            return std::nullopt;
        }
        std::vector<Line> lines;
        if (!splitLines(text, lines, outError))
            return std::nullopt;
        // Decided once for the whole text: "Milk" over "Eggs" gives two actions, but "- Milk" over
        // "Eggs" gives one action with the note "Eggs".
        const bool taskPaper = VLMTaskPaperReader::hasTaskPaperMarkers(text);

        Node root;
        // Below the level of every line, so the root is never popped and the stack is never empty.
        root.level = -1;
        std::vector<Node*> stack{&root};
        Node* lastItem = nullptr;
        qint64 count = 0;
        for (const Line& line : lines) {
            LineKind kind = LineKind::Action;
            if (taskPaper) {
                if (startsAsAction(line.text))
                    kind = LineKind::Action;
                else if (readsAsProject(line.text))
                    kind = LineKind::Project;
                else
                    kind = LineKind::Note;
            }
            // A note line goes to the item read last, whatever its own indentation, and doesn't
            // count towards the item limit.
            if (kind == LineKind::Note && lastItem) {
                lastItem->noteLines << unescapedNoteLine(line.text);
                continue;
            }
            if (kind == LineKind::Note)
                kind = LineKind::Action; // text above every item: kept as an action of its own
            if (++count > limits_.maximumItemCount) {
                platform::setError(outError, refusedDataError(VLMTr::tr("The text has too many lines to paste.")));
                return std::nullopt;
            }
            // Leaves the nearest shallower item on top as the parent. Levels may skip: after lines
            // at 0 and 2, a line at 1 pops the second and becomes a child of the first.
            while (stack.back()->level >= line.level)
                stack.pop_back();
            // The stack holds the root and the new item's ancestors, so an item may have at most
            // maximumDepth ancestors. This also bounds the recursion in makeItem().
            if (int(stack.size()) > limits_.maximumDepth + 1) {
                platform::setError(outError, refusedDataError(VLMTr::tr("The text is indented too deeply to paste.")));
                return std::nullopt;
            }
            auto node = std::make_unique<Node>();
            node->kind = kind;
            node->level = line.level;
            node->text = taskPaper ? line.text : line.text.trimmed();
            lastItem = node.get();
            stack.back()->children.push_back(std::move(node));
            stack.push_back(lastItem);
        }

        VLMPastedItems items;
        for (const auto& node : root.children)
            items.items.push_back(makeItem(*node, /*amongFolders=*/true, taskPaper, items));
        if (items.isEmpty()) {
            platform::setError(outError, refusedDataError(VLMTr::tr("The text holds nothing to paste.")));
            return std::nullopt;
        }
        return items;
    }

private:
    // Blank lines are dropped here, so they neither end a note nor appear in one.
    bool splitLines(const QString& text, std::vector<Line>& lines, platform::Error* outError)
    {
        QStringList raw;
        QString current;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                raw << current;
                current.clear();
                // "\r\n" is one line break.
                if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                    ++i;
            } else {
                current += c;
            }
        }
        raw << current;

        // The width of one level of space indentation: that of the first line indented by spaces.
        int spaceUnit = 0;
        for (const QString& line : std::as_const(raw)) {
            if (line.trimmed().isEmpty() || !line.startsWith(u' '))
                continue;
            int n = 0;
            while (n < line.size() && line.at(n) == u' ')
                ++n;
            // If this line has 4 spaces, later lines with 4, 6 and 8 spaces get levels 1, 1 and 2.
            // Each tab adds a level of its own, so a tab and 4 spaces make 2.
            spaceUnit = n;
            break;
        }
        for (const QString& line : std::as_const(raw)) {
            if (line.trimmed().isEmpty())
                continue;
            if (line.size() > limits_.maximumValueLength)
                return platform::setError(outError, refusedDataError(VLMTr::tr("A line of the text is too long to paste.")));
            int tabs = 0, spaces = 0;
            qsizetype i = 0;
            for (; i < line.size(); ++i) {
                if (line.at(i) == u'\t')
                    ++tabs;
                else if (line.at(i) == u' ')
                    ++spaces;
                else
                    break;
            }
            Line l;
            l.level = tabs + (spaceUnit > 0 ? spaces / spaceUnit : 0);
            l.text = line.mid(i);
            lines.push_back(std::move(l));
        }
        return true;
    }

    // The item's kind: a "Name:" line among folders is a folder when it holds
    // projects and no actions, else a project; inside a project or action it is a group.
    VLMPastedItem makeItem(const Node& node, bool amongFolders, bool taskPaper, VLMPastedItems& items)
    {
        VLMPastedItem item;
        if (node.kind == LineKind::Project && amongFolders) {
            // "A:" holding only "B:" is a folder and B a project; with "- c" beside B, A is a
            // project and B becomes a group inside it. A "Name:" line with nothing below it is a
            // project.
            bool hasProjects = false, hasActions = false;
            for (const auto& child : node.children)
                (child->kind == LineKind::Project ? hasProjects : hasActions) = true;
            item.kind = hasProjects && !hasActions ? VLMPastedItemKind::Folder : VLMPastedItemKind::Project;
        } else {
            item.kind = VLMPastedItemKind::Action;
        }

        // In plain text the line is the name as it stands: "@" words and backslashes have no
        // meaning there.
        if (!taskPaper) {
            item.setValue(VLMNamedObjectName, node.text);
        } else {
            readLine(node, item, items);
        }
        if (!node.noteLines.isEmpty())
            item.setValue(VLMNamedObjectNote, node.noteLines.join(u'\n'));
        const bool childrenAmongFolders = item.kind == VLMPastedItemKind::Folder;
        for (const auto& child : node.children)
            item.children.push_back(makeItem(*child, childrenAmongFolders, taskPaper, items));
        return item;
    }

    // Sets the name and the values its tags stand for. Tags are gathered into tagText first, then
    // read in one loop for both kinds of line; new tag names are added to the list shared by all
    // items.
    void readLine(const Node& node, VLMPastedItem& item, VLMPastedItems& items)
    {
        QString text = node.text;
        QString name;
        QString tagText;
        if (node.kind == LineKind::Action) {
            if (startsAsAction(text))
                text = text.mid(1); // the "-"
            // Tags anywhere in an action's line; the rest is its name.
            QString rest;
            qsizetype from = 0;
            QRegularExpressionMatchIterator it = tagPattern().globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                rest += text.mid(from, match.capturedStart(0) - from);
                from = match.capturedEnd(0);
                // The space keeps the tags apart, as tagPattern() needs whitespace before each "@"
                // when tagText is read again.
                tagText += u' ' + match.captured(0);
            }
            rest += text.mid(from);
            name = unescapedName(rest.trimmed());
        } else {
            // Only tags after the colon count: "Trip @x plan: @flagged" has a head of 13, so the
            // name is "Trip @x plan". A project line's head ends with its colon, so head is at
            // least 1 and head - 1 drops just the colon.
            const qsizetype head = headLength(text);
            name = unescapedName(text.left(head - 1).trimmed());
            tagText = text.mid(head);
        }
        item.setValue(VLMNamedObjectName, name);

        const bool isFolder = item.kind == VLMPastedItemKind::Folder;
        QRegularExpressionMatchIterator it = tagPattern().globalMatch(tagText);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString tag = match.captured(1);
            const QString value = match.captured(2);
            // Tells "@due()" from "@due": a group that took no part in the match starts at -1.
            const bool hasValue = match.capturedStart(2) >= 0;
            const QString key = tag.toLower();
            // For tags that state something has happened: "@done" and "@done()" mean now, while a
            // value that can't be read sets nothing.
            auto date = [&]() -> std::optional<QDateTime> {
                if (!hasValue || value.trimmed().isEmpty())
                    return QDateTime::currentDateTimeUtc();
                return readDate(value);
            };
            // Handled ahead of the folder test, because a folder can be dropped too.
            if (key == QLatin1String("dropped")) {
                if (const auto d = date())
                    item.setValue(VLMActiveObjectDateHidden, *d);
                continue;
            }
            if (isFolder)
                continue; // a folder has no other values
            if (key == QLatin1String("due") || key == QLatin1String("defer") || key == QLatin1String("start")
                || key == QLatin1String("planned")) {
                // Unlike "@done", a bare "@due" has no sensible default; it is passed over and
                // doesn't become a tag named "due".
                if (!hasValue)
                    continue;
                if (const auto d = readDate(value))
                    item.setValue(key == QLatin1String("due")       ? VLMTaskDateDue
                                  : key == QLatin1String("planned") ? VLMTaskDatePlanned
                                                                    : VLMTaskDateToStart,
                                  *d);
            } else if (key == QLatin1String("done")) {
                if (const auto d = date())
                    item.setValue(VLMTaskDateCompleted, *d);
            } else if (key == QLatin1String("flagged")) {
                item.setValue(VLMTaskFlagged, true);
            } else if (key == QLatin1String("estimate")) {
                if (const auto minutes = readEstimate(value))
                    item.setValue(VLMTaskEstimatedMinutes, QVariant::fromValue<qint64>(*minutes));
            } else if (key == QLatin1String("parallel")) {
                // Only "false" has an effect. A project keeps its type among its project values,
                // an action or group has a flag of its own.
                if (value.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                    if (item.kind == VLMPastedItemKind::Project)
                        item.projectValues.emplace_back(VLMProjectInfoType, QVariant::fromValue<qint64>(VLMProjectTypeSequential));
                    else
                        item.setValue(VLMTaskSequential, true);
                }
            } else if (key == QLatin1String("autodone")) {
                if (value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                    item.setValue(VLMTaskCompleteWhenChildrenComplete, true);
            } else {
                // Any other word names a tag.
                int index = -1;
                // Names are compared with their case, so "@Home" and "@home" are two tags, though
                // the keywords above are recognised in either case.
                for (size_t i = 0; i < items.tags.size() && index < 0; ++i)
                    if (items.tags[i].namePath == QStringList{tag})
                        index = int(i);
                if (index < 0) {
                    // The limit is on distinct names in the whole paste. Past it a new name is
                    // left out without an error, while names already listed can still be used.
                    if (qint64(items.tags.size()) >= limits_.maximumTagReferences)
                        continue;
                    items.tags.push_back({QString(), {tag}});
                    index = int(items.tags.size()) - 1;
                }
                // The item stores an index into items.tags, once even when the line repeats the
                // tag.
                if (std::find(item.tags.begin(), item.tags.end(), index) == item.tags.end())
                    item.tags.push_back(index);
            }
        }
    }

    VLMPasteboardLimits limits_;
};

} // namespace

bool VLMTaskPaperReader::hasTaskPaperMarkers(const QString& text)
{
    // Line breaks and indentation must be recognised as in splitLines(); otherwise the choice of
    // format could rest on a line that read() sees differently.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|[\r\n\u2028\u2029]")));
    for (const QString& line : lines) {
        qsizetype i = 0;
        while (i < line.size() && (line.at(i) == u'\t' || line.at(i) == u' '))
            ++i;
        const QString rest = line.mid(i);
        if (rest.trimmed().isEmpty())
            continue;
        // One such line is enough to have the whole text read as TaskPaper.
        if (startsAsAction(rest) || readsAsProject(rest))
            return true;
    }
    return false;
}

std::optional<VLMPastedItems> VLMTaskPaperReader::read(const QString& text, platform::Error* outError,
                                                       const VLMPasteboardLimits& limits)
{
    return Reader(limits).read(text, outError);
}
