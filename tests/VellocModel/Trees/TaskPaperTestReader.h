#pragma once
// A small TaskPaper reader for the writer's tests, written from the format's
// rules rather than from the writer: leading tabs are the indentation; a line
// starting with "- " (or just "-") is an action; else a line ending with ":"
// once its trailing tags and whitespace are set aside is a project; any other
// line is a note. Tags are "@name" or "@name(value)" at the start of a line or
// after whitespace, the name one or more characters other than whitespace and
// parentheses. On top of that, the escapes the writer documents: in names "\"
// before "\", "@" or "-" stands for that character; a note line starting with
// "\" loses it and, when its head then ends with ":" and backslashes, one of
// those backslashes.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace taskpaper {

enum class Kind { Project, Action, Note };

inline QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Project: return QStringLiteral("project");
    case Kind::Action: return QStringLiteral("action");
    case Kind::Note: return QStringLiteral("note");
    }
    return {};
}

struct Item {
    Kind kind = Kind::Note;
    int level = 0;
    QString text;
    std::vector<std::pair<QString, QString>> tags; // name, value ("" without one), in order
    std::vector<std::unique_ptr<Item>> children;

    // The note lines directly under the item, joined as a note is.
    QString note() const
    {
        QStringList lines;
        for (const auto& child : children)
            if (child->kind == Kind::Note)
                lines << child->text;
        return lines.join(u'\n');
    }
    std::vector<const Item*> items() const
    {
        std::vector<const Item*> out;
        for (const auto& child : children)
            if (child->kind != Kind::Note)
                out.push_back(child.get());
        return out;
    }
};

struct Document {
    Item root; // level -1
    QStringList problems; // lines without the prefix, a missing final line break
};

inline qsizetype headLength(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral(R"((?:^|\s)@[^\s()]+(?:\([^)]*\))?$)"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression space(QStringLiteral(R"(\s+$)"), QRegularExpression::UseUnicodePropertiesOption);
    QString head = text;
    for (;;) {
        head.remove(space);
        const QRegularExpressionMatch match = tag.match(head);
        if (!match.hasMatch())
            return head.size();
        head.truncate(match.capturedStart(0));
    }
}

inline std::vector<std::pair<QString, QString>> tagsIn(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral(R"((?:^|(?<=\s))@([^\s()]+)(?:\(([^)]*)\))?)"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    std::vector<std::pair<QString, QString>> tags;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        tags.emplace_back(match.captured(1), match.captured(2));
    }
    return tags;
}

inline QString unescapedName(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size()
            && (text.at(i + 1) == u'\\' || text.at(i + 1) == u'@' || text.at(i + 1) == u'-'))
            ++i;
        out += text.at(i);
    }
    return out;
}

inline QString unprotectedNote(const QString& content)
{
    if (!content.startsWith(u'\\'))
        return content;
    QString text = content.mid(1);
    const qsizetype head = headLength(text);
    qsizetype k = head;
    while (k > 0 && text.at(k - 1) == u'\\')
        --k;
    if (k < head && k > 0 && text.at(k - 1) == u':')
        text.remove(head - 1, 1);
    return text;
}

inline Document read(const QString& string, const QString& prefix = QString())
{
    Document document;
    document.root.level = -1;
    QStringList lines = string.split(u'\n');
    if (lines.isEmpty() || !lines.last().isEmpty())
        document.problems << QStringLiteral("no line break after the last line");
    else
        lines.removeLast();
    std::vector<Item*> stack{&document.root};
    for (const QString& rawLine : lines) {
        if (!rawLine.startsWith(prefix)) {
            document.problems << QStringLiteral("without the prefix: ") + rawLine;
            continue;
        }
        const QString line = rawLine.mid(prefix.size());
        int level = 0;
        while (level < line.size() && line.at(level) == u'\t')
            ++level;
        const QString content = line.mid(level);

        auto item = std::make_unique<Item>();
        item->level = level;
        if (content.startsWith(QStringLiteral("- ")) || content == QStringLiteral("-")) {
            item->kind = Kind::Action;
            const QString body = content.mid(2);
            item->text = unescapedName(body.left(headLength(body)));
            item->tags = tagsIn(content.mid(1));
        } else if (const qsizetype head = headLength(content); head > 0 && content.at(head - 1) == u':') {
            item->kind = Kind::Project;
            item->text = unescapedName(content.left(head - 1));
            item->tags = tagsIn(content);
        } else {
            item->kind = Kind::Note;
            item->text = unprotectedNote(content);
            item->tags = tagsIn(content);
        }
        while (stack.back()->level >= level)
            stack.pop_back();
        Item* raw = item.get();
        stack.back()->children.push_back(std::move(item));
        stack.push_back(raw);
    }
    return document;
}

} // namespace taskpaper
