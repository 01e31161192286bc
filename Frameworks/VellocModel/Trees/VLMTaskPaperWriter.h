#pragma once
// The plain-text TaskPaper form of outline rows, for copying them out of the
// app: one line per row, each level one tab deeper than its parent.
//
//   Work:                          a folder, a project or a tag: "Name:"
//   	Launch: @parallel(false)
//   		- Draft @Phone @due(2026-06-16 09:30)   an action: "- Name"
//   			A note line, one tab deeper than its item
//
// The grammar the text is written for (what a TaskPaper reader does): leading
// tabs are the indentation; a line starting with "- " (or just "-") is an
// action; else a line that ends with ":" once its trailing tags and
// whitespace are set aside is a project; any other line is a note. A tag is
// "@" at the start of the line or after whitespace, followed by one or more
// characters other than whitespace and parentheses, optionally followed at
// once by "(value)".
//
// Names (actions, projects, folders, tags) are one line: their line breaks
// become spaces and their leading and trailing whitespace is dropped. They are
// escaped with a backslash only where the grammar would misread them:
// - "@" that would start a tag (at the start or after whitespace, followed by
//   anything but whitespace) is written "\@"; any other "@" ("a@b.com",
//   "a @ b") is written as it is;
// - a project's (folder's, tag's) name starting with "-" and then whitespace
//   or nothing is written "\-…" (it would read as an action); an action's
//   name needs no such escape ("- - dash" is the action "- dash"), nor does a
//   name ending with ":" ("- ends:" is an action, "Ends::" the project "Ends:");
// - a backslash followed by "\", "@" or "-" is doubled.
// Reading back: in a name, "\" followed by "\", "@" or "-" stands for that
// character; any other backslash is itself.
//
// Note lines are written as they are, except a line that would not read as a
// note: one starting with whitespace (it would become indentation), with "-"
// and then whitespace or nothing (an action), or with "\" (so the mark below
// is unambiguous), and one that would read as a project. Such a line is
// marked with a leading "\"; when it would read as a project, a backslash is
// also put just after the colon that ends it (before its trailing tags), so
// that it no longer does. Reading back: a note line starting with "\" loses
// that backslash and, when what is left ends (before its trailing tags and
// whitespace) with ":" and one or more backslashes, one of those backslashes.
// A note is split into lines at every line break and comes back joined by
// "\n"; an empty note line is written as the indentation alone.
//
// With metadata, after the name: the action's tags, each as "@" and its own
// name (not the path of its parents) made safe: runs of characters other than
// letters, digits, "_", "-" and "." become one "-", dashes at either end go
// (a name with nothing left is written as the text for an untitled tag, made
// safe the same way); then the stored values of the row's action (a
// project's root action): "@due(…)", "@defer(…)", "@planned(…)", "@flagged",
// "@done(…)", "@dropped(…)", "@estimate(30m)" / "(1h30m)", "@parallel(false)"
// for a sequential project or group, "@autodone(true)" for one completed by
// its children. Dates are local time as "YYYY-MM-DD HH:mm", the date alone at
// midnight. A dropped folder gets "@dropped(…)". A tag whose safe name is one
// of those words reads back as that value: the format has no way to tell them
// apart.
//
// Rows that are not model rows (the root, group rows, markers) have no line of
// their own: their children are written in their place. Deleted objects are
// left out with their rows below.

#include <QSet>
#include <QString>

class BKTreeNode;
class QDateTime;

class VLMTaskPaperWriter {
public:
    // Appends the node's row and, recursively, its child rows to
    // `taskPaperString`, each line starting with `prefix`, then one tab per
    // level below the node. When `limitChildrenToNodes` is not empty, only the
    // child rows in it are written (at every level; the node itself always is).
    // Child rows are made as needed.
    static void writeNode(BKTreeNode* node, const QSet<BKTreeNode*>& limitChildrenToNodes, const QString& prefix,
                          QString& taskPaperString, bool includeMetadata);

    // The pieces, for callers that write single values.
    static QString escapedName(const QString& name, bool asProject);
    static QString escapedNoteLine(const QString& line);
    static QString safeTagName(const QString& name);
    static QString dateString(const QDateTime& date);
    static QString estimateString(qint64 minutes);
};
