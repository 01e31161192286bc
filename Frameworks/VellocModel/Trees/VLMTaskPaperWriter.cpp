/*
 * Turns outline rows into TaskPaper lines, added to the end of a string the caller owns. A row is
 * resolved to the named object behind it, its name, metadata and note are written, and the same
 * walk then goes on through its child rows. Names and note lines have separate escapes because a
 * reader undoes them by different rules. Escaping and the test for what reads as a project must
 * keep to one grammar: changing one alone breaks reading the text back.
 */
#include "VellocModel/Trees/VLMTaskPaperWriter.h"

#include "BKDataTypes/BKTreeNode.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Pasteboard/VLMPasteboardItems.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <vector>

namespace {

const QChar Backslash = QLatin1Char('\\');

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// The length of the line without its trailing tags and whitespace: what
// decides whether it reads as a project.
qsizetype headLength(const QString& line)
{
    // A tag has to start the line or follow whitespace, so the "@" in "a@b" is none. The end
    // anchor ties the match to the end of the shortened view, not of the whole line.
    static const QRegularExpression trailingTag(QStringLiteral(R"((?:^|\s)@[^\s()]+(?:\([^)]*\))?\z)"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    qsizetype end = line.size();
    // Each turn drops trailing whitespace, then one tag. "Plan: @home @due(x)" has 19 characters:
    // the end moves to 11, then to 5, and "Plan:" is left. A match holds at least "@" and one more
    // character, so the end shrinks each time and the loop stops.
    for (;;) {
        while (end > 0 && line.at(end - 1).isSpace())
            --end;
        const QRegularExpressionMatch match = trailingTag.match(QStringView(line).left(end));
        if (!match.hasMatch())
            return end;
        end = match.capturedStart(0);
    }
}

bool startsAsAction(const QString& text)
{
    return text.startsWith(u'-') && (text.size() == 1 || text.at(1).isSpace());
}

void appendTag(QString& line, const QString& name, const QString& value = QString())
{
    line += QStringLiteral(" @") + name;
    // Null means a tag without a value; an empty string that is not null would still write "()".
    if (!value.isNull())
        line += u'(' + value + u')';
}

void appendDateTag(QString& line, const QString& name, const QDateTime& date)
{
    if (date.isValid())
        appendTag(line, name, VLMTaskPaperWriter::dateString(date));
}

void appendTaskMetadata(QString& line, const VLMTask* task, const VLMProjectInfo* info)
{
    for (const VLMContext* tag : task->orderedTags()) {
        QString safe = VLMTaskPaperWriter::safeTagName(tag->name());
        // A name can lose all its characters when made safe, and so can the text that replaces it;
        // the fixed word at the end keeps a bare "@" from being written.
        if (safe.isEmpty())
            safe = VLMTaskPaperWriter::safeTagName(VLMContext::displayStringForEmptyName());
        if (safe.isEmpty())
            safe = QStringLiteral("tag");
        appendTag(line, safe);
    }
    appendDateTag(line, QStringLiteral("due"), task->dateDue());
    appendDateTag(line, QStringLiteral("defer"), task->dateToStart());
    appendDateTag(line, QStringLiteral("planned"), task->datePlanned());
    if (task->isFlagged())
        appendTag(line, QStringLiteral("flagged"));
    appendDateTag(line, QStringLiteral("done"), task->dateCompleted());
    appendDateTag(line, QStringLiteral("dropped"), task->dateHidden());
    if (const std::optional<qint64> minutes = task->estimatedMinutes())
        appendTag(line, QStringLiteral("estimate"), VLMTaskPaperWriter::estimateString(*minutes));
    // Parallel and not completed by its children are what readers assume unsaid.
    const bool hasChildren = task->childrenCount() > 0 || info;
    // A project's order is read from its info and written even when it has no actions yet. A plain
    // action's own setting is written only when it has children to put in order.
    if (info ? info->isSequential() : (task->isSequential() && hasChildren))
        appendTag(line, QStringLiteral("parallel"), QStringLiteral("false"));
    if (task->completeWhenChildrenComplete() && hasChildren)
        appendTag(line, QStringLiteral("autodone"), QStringLiteral("true"));
}

QStringList noteLines(const QString& note)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note.at(i);
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            // Breaks separate lines rather than end them: "a\r\nb" gives "a" and "b", "a\n" gives
            // "a" and an empty line, and an empty note would give one empty line.
            lines << current;
            current.clear();
            if (c == u'\r' && i + 1 < note.size() && note.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    lines << current;
    return lines;
}

void writeRow(BKTreeNode* node, const QSet<BKTreeNode*>& limit, const QString& prefix, int level, QString& out,
              bool includeMetadata)
{
    auto* object = dynamic_cast<TDOObject*>(node->modelObject());
    if (object && object->hasBeenDeletedOrInvalidated())
        return;

    const VLMNamedObject* named = nullptr;
    const VLMTask* task = nullptr;
    const VLMProjectInfo* info = nullptr;
    // Folders and tags keep this default and are written as "Name:"; only a task without project
    // info clears it. A project reached through its info or through its root task ends up with the
    // same task and info, hence the same line.
    bool asProject = true;
    if ((info = dynamic_cast<const VLMProjectInfo*>(object))) {
        task = info->task();
        named = task;
    } else if ((task = dynamic_cast<const VLMTask*>(object))) {
        info = task->projectInfo();
        asProject = info != nullptr;
        named = task;
    } else if (dynamic_cast<const VLMFolder*>(object) || dynamic_cast<const VLMContext*>(object)) {
        named = static_cast<const VLMNamedObject*>(object);
    }

    // Moves one deeper only when this row wrote a line; otherwise its children would be indented
    // below a parent that is not in the text.
    int childLevel = level;
    if (named) {
        const QString indent = prefix + QString(level, u'\t');
        QString line = indent;
        if (asProject)
            line += VLMTaskPaperWriter::escapedName(named->name(), true) + u':';
        else
            line += QStringLiteral("- ") + VLMTaskPaperWriter::escapedName(named->name(), false);
        if (includeMetadata) {
            if (task)
                appendTaskMetadata(line, task, info);
            else if (const auto* folder = dynamic_cast<const VLMFolder*>(named))
                appendDateTag(line, QStringLiteral("dropped"), folder->dateHidden());
        }
        out += line + u'\n';
        if (!named->note().isEmpty()) {
            for (const QString& noteLine : noteLines(named->note()))
                out += indent + u'\t' + VLMTaskPaperWriter::escapedNoteLine(noteLine) + u'\n';
        }
        childLevel = level + 1;
    }

    // A copy: writing makes the children's own child nodes, never changes this list.
    const std::vector<BKTreeNode*> children = node->childNodes();
    for (BKTreeNode* child : children) {
        // A child left out takes its whole branch with it, even if rows further down are in the
        // set.
        if (!limit.isEmpty() && !limit.contains(child))
            continue;
        writeRow(child, limit, prefix, childLevel, out, includeMetadata);
    }
}

} // namespace

void VLMTaskPaperWriter::writeNode(BKTreeNode* node, const QSet<BKTreeNode*>& limitChildrenToNodes,
                                   const QString& prefix, QString& taskPaperString, bool includeMetadata)
{
    if (node)
        writeRow(node, limitChildrenToNodes, prefix, 0, taskPaperString, includeMetadata);
}

QString VLMTaskPaperWriter::escapedName(const QString& name, bool asProject)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'\r' && i + 1 < name.size() && name.at(i + 1) == u'\n')
            continue; // one line break, one space
        text += isLineBreak(c) ? QChar(u' ') : c;
    }
    // Trimming comes after the replacement, so line breaks at either end go too, and the tests
    // below see the first character that is really written.
    text = text.trimmed();

    QString out;
    out.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        const bool afterSpace = i == 0 || text.at(i - 1).isSpace();
        // The name "\@x" becomes "\\@x": the backslash is doubled, and the "@" gets no escape of
        // its own because it follows a backslash, not whitespace. A lone backslash at the end has
        // no next character and stays single.
        if (c == Backslash && (next == Backslash || next == u'@' || next == u'-'))
            out += Backslash; // so that it is not read as an escape
        else if (c == u'@' && afterSpace && !next.isNull() && !next.isSpace())
            out += Backslash; // would start a tag
        else if (c == u'-' && i == 0 && asProject && startsAsAction(text))
            out += Backslash; // the project would read as an action
        out += c;
    }
    return out;
}

QString VLMTaskPaperWriter::escapedNoteLine(const QString& line)
{
    if (line.isEmpty())
        return line;
    const qsizetype head = headLength(line);
    const bool readsAsProject = head > 0 && line.at(head - 1) == u':';
    // The last three cases do not change how a project reads, so a line can be protected without
    // its colon being touched below.
    const bool protect = readsAsProject || line.at(0).isSpace() || line.at(0) == Backslash || startsAsAction(line);
    if (!protect)
        return line;
    QString out = line;
    // A colon and backslashes at the end of the head get one more backslash,
    // which the reader takes away again.
    qsizetype k = head;
    while (k > 0 && line.at(k - 1) == Backslash)
        --k;
    if (k > 0 && line.at(k - 1) == u':')
        out.insert(head, Backslash);
    return Backslash + out;
}

QString VLMTaskPaperWriter::safeTagName(const QString& name) { return VLMTaskPaperTagName(name); }

QString VLMTaskPaperWriter::dateString(const QDateTime& date)
{
    // Converted first, because the test for midnight is about local time. The C locale keeps the
    // digits the same whatever the user's language.
    const QDateTime local = date.toLocalTime();
    const QLocale c = QLocale::c();
    if (local.time().hour() == 0 && local.time().minute() == 0)
        return c.toString(local.date(), QStringLiteral("yyyy-MM-dd"));
    return c.toString(local, QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString VLMTaskPaperWriter::estimateString(qint64 minutes)
{
    // 90 gives 1 and 30, so "1h30m"; 120 gives "2h"; 0 gives "0m". Division rounds towards zero,
    // so -90 gives -1 and -30: the sign stays on the hours and is dropped from the minutes, as
    // "-1h30m".
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours != 0 && rest != 0)
        return QStringLiteral("%1h%2m").arg(hours).arg(rest < 0 ? -rest : rest);
    if (hours != 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1m").arg(rest);
}
