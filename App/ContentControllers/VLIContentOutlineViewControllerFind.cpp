// The content outline's notes, find and replace across rows, and the
// filtering of proposed selections.
//
// A find walks the rows from the selected one, editing the title or note of
// a row that matches and searching inside that field. Starting to edit is
// asynchronous (the row may have to appear first); the walk goes on from the
// edit's completion, and a completion that does not come within
// findEditingTimeout() counts as a field that could not be edited. No run
// loop is spun while waiting.

#include "App/ContentControllers/VLIContentOutlineViewController.h"

#include "App/ContentTableView/VLIActionProxyCellView.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "PlatformUI/Application.h"
#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace velloc {

namespace {

// Holds the timeout in one static shared by every controller. It is returned by reference, so the
// test setter writes to the very value the getter reads.
double& findTimeout()
{
    static double seconds = 2.0;
    return seconds;
}

// Maps a row's node to the object whose name and note are searched. A project row stands for its
// task, so finding and replacing there act on the task. Gives null for a null node or for an
// object that is neither a project nor a named object.
VLMNamedObject* namedObjectOfNode(BKTreeNode* node)
{
    platform::KeyValueObservable* object = node ? node->transitivelyRepresentedObject() : nullptr;
    if (auto* project = dynamic_cast<VLMProjectInfo*>(object))
        return project->task();
    return dynamic_cast<VLMNamedObject*>(object);
}

// Looks at the focus of the whole application, not just this outline. A caller that needs a field
// of one particular row has to check that itself, as selectNextMatchInRow does with isAncestorOf.
QWidget* focusedTextWidget()
{
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    return nullptr;
}

// Searches the text widget from its selection (or, ignoring it, from its
// start, or its end backwards) and selects the match.
bool findInTextWidget(QWidget* widget, const TAFindPattern& pattern, bool backwards, bool ignoreSelection)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        const QString text = line->text();
        qsizetype from = backwards ? text.size() : 0;
        // Forwards the search starts at the selection's end, backwards at its start, so a repeated
        // find leaves the match it just selected. With "abcabc", the pattern "abc" and 0 to 3
        // selected, a forward search starts at 3 and finds the second "abc". Without a selection
        // both ends are the cursor position.
        if (!ignoreSelection) {
            const qsizetype start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            const qsizetype end = line->hasSelectedText() ? start + line->selectedText().size() : start;
            from = backwards ? start : end;
        }
        const auto match = pattern.findInString(text, from, backwards);
        if (!match)
            return false;
        // A match is a start and a length, which is also what setSelection takes. The text cursor
        // below needs two positions instead.
        line->setSelection(int(match->first), int(match->second));
        return true;
    }
    QTextCursor cursor;
    QString text;
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
        cursor = edit->textCursor();
        // toPlainText has one character for each paragraph break, as the document has, so offsets
        // in this string serve as cursor positions further down.
        text = edit->toPlainText();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        cursor = plain->textCursor();
        text = plain->toPlainText();
    } else {
        return false;
    }
    qsizetype from = backwards ? text.size() : 0;
    if (!ignoreSelection)
        from = backwards ? cursor.selectionStart() : cursor.selectionEnd();
    const auto match = pattern.findInString(text, from, backwards);
    if (!match)
        return false;
    // The first call sets anchor and position, the second moves the position alone. A match of (4,
    // 3) puts the anchor at 4 and the cursor at 7, selecting three characters.
    cursor.setPosition(int(match->first));
    cursor.setPosition(int(match->first + match->second), QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection shows only once the cursor is set back. A
    // widget that is no QTextEdit must be a QPlainTextEdit here, because the chain above returned
    // for other types.
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        edit->setTextCursor(cursor);
    else
        static_cast<QPlainTextEdit*>(widget)->setTextCursor(cursor);
    return true;
}

// A completion that runs once: the first of the real answer and the timeout wins.
struct OnceCompletion {
    std::function<void(bool)> completion;
    platform::DelayedPerform timeout;
    bool done = false;
    void finish(bool value)
    {
        if (done)
            return;
        // Set before the block runs, so a second finish() from inside the block does nothing. The
        // block is moved out first, which frees what it captured once it has run.
        done = true;
        timeout.cancel();
        auto block = std::move(completion);
        if (block)
            block(value);
    }
};

} // namespace

// ---- the pattern ----

TAStringFindPattern::TAStringFindPattern(const QString& findString, const QString& replacement, bool ignoreCase,
                                         bool wholeWords)
    : replacement_(replacement)
{
    // The search text is escaped and so taken literally: "a.b" finds "a.b" but not "axb". The \b
    // marks are added after escaping, or they would be escaped too. With whole words, "cat"
    // matches in "a cat sat" but not in "concat".
    QString expression = QRegularExpression::escape(findString);
    if (wholeWords)
        expression = QStringLiteral("\\b") + expression + QStringLiteral("\\b");
    expression_ = QRegularExpression(expression, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                            : QRegularExpression::NoPatternOption);
    if (findString.isEmpty())
        expression_ = QRegularExpression(); // matches nothing useful: refused below
}

// Returns start and length of the nearest match. Forwards it starts at or after from; backwards it
// ends at or before from.
std::optional<std::pair<qsizetype, qsizetype>> TAStringFindPattern::findInString(const QString& text, qsizetype from,
                                                                                bool backwards) const
{
    // An empty expression would match with zero length at any position, so an empty search text is
    // turned away here.
    if (expression_.pattern().isEmpty())
        return std::nullopt;
    if (!backwards) {
        // The whole text is passed with an offset, not cut at from, so \b still sees the character
        // before it. Searching "concat" from 3 for the whole word "cat" finds nothing, since the
        // "n" before it is a word character.
        const QRegularExpressionMatch match = expression_.match(text, std::max<qsizetype>(0, from));
        if (!match.hasMatch())
            return std::nullopt;
        return std::make_pair(match.capturedStart(), match.capturedLength());
    }
    // The expression only runs left to right, so going backwards means keeping the last match that
    // ends by from. In "one two one" with from 8, the match at 0 ends at 3 and is kept; the one at
    // 8 ends at 11 and stops the loop. The result is (0, 3).
    std::optional<std::pair<qsizetype, qsizetype>> last;
    QRegularExpressionMatchIterator it = expression_.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedEnd() > from)
            break;
        last = std::make_pair(match.capturedStart(), match.capturedLength());
    }
    return last;
}

QString TAStringFindPattern::stringByReplacingAllOfPattern(const QString& text) const
{
    if (expression_.pattern().isEmpty())
        return text;
    QString result = text;
    // The replacement is literal text (no back references).
    QString literal = replacement_;
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return result.replace(expression_, literal);
}

// ---- notes ----

VLINodeNoteResult VLIContentOutlineViewController::setNodeNoteExpanded(BKTreeNode* node, bool expanded, bool animated)
{
    const VLINodeNoteResult result = setNodeNoteExpandedAnimated(node, expanded, animated);
    // The cell's flag is changed only when the expansion was carried out, so the row does not show
    // a state the node did not take. A row without a cell of this type is passed over.
    if (result == VLINodeNoteDone && outlineView())
        if (auto* cell = qobject_cast<VLIActionProxyCellView*>(outlineView()->cellViewForItem(node, false)))
            cell->isNoteExpanded()->setValue(expanded);
    return result;
}

// Does for automatic expansion what setNodeNoteExpanded does for the explicit kind: the base class
// decides, and the cell follows only on VLINodeNoteDone.
VLINodeNoteResult VLIContentOutlineViewController::setNodeNoteAutoExpanded(BKTreeNode* node, bool expanded, bool animated)
{
    const VLINodeNoteResult result = VLIOutlineViewController::setNodeNoteAutoExpanded(node, expanded, animated);
    if (result == VLINodeNoteDone && outlineView())
        if (auto* cell = qobject_cast<VLIActionProxyCellView*>(outlineView()->cellViewForItem(node, false)))
            cell->isNoteExpanded()->setValue(expanded);
    return result;
}

void VLIContentOutlineViewController::refreshAutoExpandedNote()
{
    if (hasBeenInvalidated() || !treeController())
        return;
    const QSet<BKTreeNode*> selected = boundSelectedNodes();
    // When rows no longer support automatic expansion, the remembered node is cleared before the
    // selected row reloads, so the reload already sees the empty identifier. With nothing
    // remembered there is nothing to undo.
    if (!supportsAutoExpandingNotesInRows()) {
        if (!autoExpandedNodeNoteNodeIdentifier().isEmpty()) {
            setAutoExpandedNodeNoteNodeIdentifier(QString());
            if (selected.size() == 1 && outlineView())
                outlineView()->reloadItem(*selected.begin());
        }
        return;
    }
    // Only a single selected node opens its note. With none or several selected, this leaves
    // everything as it is.
    if (selected.size() == 1)
        setNodeNoteAutoExpanded(*selected.begin(), true, false);
}

// ---- selection ----

platform::IndexSet VLIContentOutlineViewController::outlineViewSelectionIndexesForProposedSelection(
    platform::OutlineView* view, const platform::IndexSet& proposed)
{
    // The base class filters first and the tree controller can only remove more rows, not add any
    // back. Without a tree, or for another outline view, the base result stands.
    platform::IndexSet rows = VLIOutlineViewController::outlineViewSelectionIndexesForProposedSelection(view, proposed);
    VLMTreeController* tree = treeController();
    if (!tree || view != outlineView())
        return rows;
    platform::IndexSet allowed;
    for (int row : rows) {
        BKTreeNode* node = VLIOutlineView::nodeForItem(outlineView()->itemAtRow(row));
        platform::KeyValueObservable* object = node ? node->transitivelyRepresentedObject() : nullptr;
        // Rows with no represented object stay selectable, since there is nothing to ask the tree
        // controller about.
        if (!object || tree->treeEditorAllowsSelectionForRepresentedObject(this, object))
            allowed.insert(row);
    }
    return allowed;
}

// ---- find ----

double VLIContentOutlineViewController::findEditingTimeout() { return findTimeout(); }

void VLIContentOutlineViewController::setFindEditingTimeoutForTesting(double seconds) { findTimeout() = seconds; }

// Tells which of a row's fields contain the pattern, without starting an edit. Find uses it to
// pass rows quickly and replace uses it to plan. The set is empty for a row out of range or a
// deleted object, so a non-empty answer also proves that the outline, node and object exist.
QSet<QString> VLIContentOutlineViewController::keysForValuesAtRow(int row, const TAFindPattern& pattern) const
{
    VLIOutlineView* outline = outlineView();
    if (!outline || row < 0 || row >= outline->numberOfRows())
        return {};
    VLMNamedObject* object = namedObjectOfNode(VLIOutlineView::nodeForItem(outline->itemAtRow(row)));
    if (!object || object->hasBeenDeletedOrInvalidated())
        return {};
    QSet<QString> keys;
    if (pattern.matchesString(object->name()))
        keys.insert(VLMNamedObjectName);
    if (pattern.matchesString(object->plainTextNote()))
        keys.insert(VLMNamedObjectPlainTextNote);
    return keys;
}

// The completion's argument says whether editing started. False makes the find treat the field as
// one without a match.
void VLIContentOutlineViewController::beginEditingForFind(BKTreeNode* node, bool note, VLIEditingCompletion completion)
{
    if (note)
        editNoteForNode(node, std::move(completion));
    else
        editNode(node, std::move(completion));
}

// Looks for the next match inside one row. The order of fields is title then note forwards, and
// note then title backwards. If the row is being edited, the search goes on from the selection;
// otherwise it starts an edit and searches from the field's edge. The completion is called without
// a null check, so it must be set.
void VLIContentOutlineViewController::selectNextMatchInRow(int row, std::shared_ptr<const TAFindPattern> pattern,
                                                           bool backwards, std::function<void(bool found)> completion)
{
    const QSet<QString> keys = pattern ? keysForValuesAtRow(row, *pattern) : QSet<QString>();
    const bool nameMatches = keys.contains(VLMNamedObjectName);
    const bool noteMatches = keys.contains(VLMNamedObjectPlainTextNote);
    if (!nameMatches && !noteMatches) {
        completion(false);
        return;
    }
    VLIOutlineView* outline = outlineView();
    BKTreeNode* node = VLIOutlineView::nodeForItem(outline->itemAtRow(row));
    TableCellView* cell = outline->tableCellViewAtRow(row, true);
    const bool titleEditable = cell && cell->titleTextField() && !cell->titleTextField()->isReadOnly()
        && cell->titleTextField()->isEnabled();
    // The lambdas below can run after this method has returned. The node is therefore held by a
    // shared pointer, the controller is watched through alive_, and the generation tells whether a
    // newer find has taken over.
    std::shared_ptr<BKTreeNode> kept = node ? node->shared_from_this() : nullptr;
    std::weak_ptr<bool> alive = alive_;
    const unsigned generation = findGeneration_;

    // Starts editing one field, then searches it; the answer comes once,
    // whether the edit starts, fails or never answers.
    auto startAndSearch = std::make_shared<std::function<void(bool note, bool fromEdge, std::function<void(bool)>)>>();
    *startAndSearch = [this, alive, generation, kept, pattern, backwards](bool note, bool fromEdge,
                                                                          std::function<void(bool)> answer) {
        auto once = std::make_shared<OnceCompletion>();
        once->completion = [this, alive, generation, pattern, backwards, fromEdge, answer](bool started) {
            // The alive test has to come first, because findGeneration_ is a member and must not
            // be read once the controller is gone.
            if (alive.expired() || !*alive.lock() || generation != findGeneration_ || !started) {
                answer(false);
                return;
            }
            // The field is not passed along; the search takes whatever text widget has the focus
            // once the edit has started. With no such widget the answer is no match.
            QWidget* field = focusedTextWidget();
            answer(field && findInTextWidget(field, *pattern, backwards, fromEdge));
        };
        // Armed before the edit begins, so that an edit which answers at once finds a timeout to
        // cancel.
        once->timeout = platform::RunLoop::performAfterDelay(findEditingTimeout(), [once] { once->finish(false); });
        if (!kept || !kept->inTree()) {
            once->finish(false);
            return;
        }
        beginEditingForFind(kept.get(), note, [once](bool started) { once->finish(started); });
    };

    // The pointer turns null if the cell is destroyed while an edit is pending, and the row then
    // answers no match.
    QPointer<TableCellView> keptCell(cell);
    // Called when the current field has no further match. It goes from title to note forwards, or
    // from note to title backwards, and starts at the new field's edge. The row's completion is
    // passed on directly, so this second field is the last one tried.
    const auto moveToOtherField = [this, alive, generation, keptCell, nameMatches, noteMatches, titleEditable, backwards,
                                   startAndSearch, completion]() {
        if (alive.expired() || !*alive.lock() || generation != findGeneration_ || !keptCell) {
            completion(false);
            return;
        }
        TableCellView* cell = keptCell.data();
        QWidget* field = focusedTextWidget();
        const bool inNote = field && cell && field == cell->noteTextView();
        if (inNote && backwards && nameMatches && titleEditable) {
            (*startAndSearch)(false, true, completion);
            return;
        }
        if (!inNote && !backwards && noteMatches) {
            (*startAndSearch)(true, true, completion);
            return;
        }
        completion(false);
    };

    // The row edits already when one of its fields has the keyboard.
    QWidget* focused = focusedTextWidget();
    // The editing node alone is not enough: the focus must also lie inside this row's cell, or the
    // selection read below would belong to another field.
    const bool editingHere = editingNode() == node && focused && cell && cell->isAncestorOf(focused);
    if (!editingHere) {
        bool note = false;
        if (backwards) {
            if (noteMatches)
                note = true;
            else if (!titleEditable) {
                completion(false);
                return;
            }
        } else if (!nameMatches) {
            note = true;
        } else if (!titleEditable) {
            completion(false);
            return;
        }
        (*startAndSearch)(note, true, [moveToOtherField, completion](bool found) {
            // A failed or timed-out edit arrives here as false as well, so the other field still
            // gets its turn.
            if (found)
                completion(true);
            else
                moveToOtherField();
        });
        return;
    }
    // This row edits already: go on from its selection.
    if (findInTextWidget(focused, *pattern, backwards, false)) {
        completion(true);
        return;
    }
    moveToOtherField();
}

// Walks the rows until one reports a match, and answers through the completion, which may be
// empty. A refused call answers false at once and leaves a find that is still waiting undisturbed,
// since the generation has not been raised yet.
void VLIContentOutlineViewController::findPattern(std::shared_ptr<const TAFindPattern> pattern, bool backwards, bool wrap,
                                                  std::function<void(bool found)> completion)
{
    VLIOutlineView* outline = outlineView();
    const int rows = outline ? outline->numberOfRows() : 0;
    if (!pattern || rows == 0 || hasBeenInvalidated()) {
        if (completion)
            completion(false);
        return;
    }
    // A new find ends the one still waiting (it answers no match).
    const unsigned generation = ++findGeneration_;
    findInProgress_ = true;
    // Begins at the selected row, so a match further on in the row being edited is found first.
    // Without a selection it begins at the first row, or at the last one backwards.
    const int start = outline->numberOfSelectedRows() > 0 ? outline->selectedRow() : (backwards ? rows - 1 : 0);

    struct Walk {
        int row = 0;
        bool wrapped = false;
    };
    auto walk = std::make_shared<Walk>();
    walk->row = start;
    std::weak_ptr<bool> alive = alive_;
    auto finish = [this, alive, generation, completion](bool found) {
        // Only the newest find clears the flag. An older one that ends late would otherwise report
        // the newer find as over.
        if (!alive.expired() && *alive.lock() && generation == findGeneration_)
            findInProgress_ = false;
        if (completion)
            completion(found);
    };
    // The walk lives as long as a row's answer (or the next turn) holds it.
    auto step = std::make_shared<std::function<void()>>();
    // The function refers to itself weakly. A shared pointer inside its own captures would keep it
    // alive for good.
    std::weak_ptr<std::function<void()>> weakStep = step;
    *step = [this, alive, generation, walk, pattern, backwards, wrap, start, finish, weakStep]() {
        if (alive.expired() || !*alive.lock() || generation != findGeneration_ || !outlineView()) {
            finish(false);
            return;
        }
        // Counted anew on each step, because starting an edit or waiting for it can change the
        // rows.
        const int rows = outlineView()->numberOfRows();
        // Rows without a match are passed at once; a matching row answers later.
        while (true) {
            // Past either end the walk wraps once, or stops. With five rows, a start at 3 and
            // wrapping on, the forward order is 3, 4, 0, 1, 2, and reaching 3 again ends it. If
            // rows vanish and the start no longer exists, the second run past the end stops it.
            if (walk->row < 0 || walk->row >= rows) {
                if (!wrap || walk->wrapped) {
                    finish(false);
                    return;
                }
                walk->wrapped = true;
                walk->row = backwards ? rows - 1 : 0;
            }
            if (walk->wrapped && walk->row == start) {
                finish(false); // back where it began: no match anywhere
                return;
            }
            if (!keysForValuesAtRow(walk->row, *pattern).isEmpty())
                break;
            walk->row += backwards ? -1 : 1;
        }
        const int row = walk->row;
        // Moved on before the row is searched, so when it answers no match the next step begins at
        // the following row.
        walk->row += backwards ? -1 : 1;
        auto self = weakStep.lock();
        // The callback holds the function strongly while the row is working. Going on in the next
        // turn, not by a direct call, keeps the stack flat when many rows answer at once.
        selectNextMatchInRow(row, pattern, backwards, [self, finish](bool found) {
            if (found)
                finish(true);
            else if (self)
                platform::RunLoop::performOnNextTurn([self] { (*self)(); });
            else
                finish(false);
        });
    };
    (*step)();
}

QString VLIContentOutlineViewController::selectedString() const
{
    QWidget* field = focusedTextWidget();
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->selectedText();
    if (auto* edit = qobject_cast<QTextEdit*>(field))
        return edit->textCursor().selectedText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->textCursor().selectedText();
    return {};
}

// Both kinds of insert replace the selected text, or insert at the cursor when nothing is
// selected. Without a focused text widget nothing happens.
void VLIContentOutlineViewController::replaceSelectionWithString(const QString& string)
{
    QWidget* field = focusedTextWidget();
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->insert(string);
    else if (auto* edit = qobject_cast<QTextEdit*>(field))
        edit->insertPlainText(string);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->insertPlainText(string);
}

// ---- replace all ----

bool VLIContentOutlineViewController::replaceAllOfPattern(const TAFindPattern& pattern, platform::Error* outError)
{
    VLIOutlineView* outline = outlineView();
    if (!outline || outline->numberOfRows() == 0)
        return true;
    platform::IndexSet rows;
    for (int row = 0; row < outline->numberOfRows(); ++row)
        rows.insert(row);
    return replaceAllOfPatternInRows(pattern, rows, outError);
}

// No selected rows counts as success with nothing to do, as an empty outline does for
// replaceAllOfPattern.
bool VLIContentOutlineViewController::replaceAllOfPatternInCurrentSelection(const TAFindPattern& pattern,
                                                                            platform::Error* outError)
{
    VLIOutlineView* outline = outlineView();
    if (!outline || outline->numberOfSelectedRows() == 0)
        return true;
    return replaceAllOfPatternInRows(pattern, outline->selectedRowIndexes(), outError);
}

// Works in two stages: first every change is planned as an old and a new value, then all of them
// are applied together. Nothing is written while planning, so the rows and objects read in the
// loop do not shift under it.
bool VLIContentOutlineViewController::replaceAllOfPatternInRows(const TAFindPattern& pattern, const platform::IndexSet& rows,
                                                                platform::Error* outError)
{
    VLIOutlineView* outline = outlineView();
    if (!outline)
        return true;
    // Comes before planning, because the plan reads names and notes from the objects and not from
    // an open text field.
    commitEditing();
    const platform::IndexSet selected = outline->selectedRowIndexes();
    const QPoint origin = outline->visibleRect().topLeft();
    // The shared pointer keeps the node alive through the edits. It is edited again at the end
    // only if it is still in the tree.
    std::shared_ptr<BKTreeNode> edited = editingNode() ? editingNode()->shared_from_this() : nullptr;

    const VLMNoteStyle baseStyle;
    std::vector<ObjectEdit> edits;
    // Several rows can lead to the same object. If rows 2 and 5 do, row 2 plans the edit and row 5
    // is skipped, so one object does not get two edits with the same old value.
    QSet<VLMNamedObject*> planned;
    for (int row : rows) {
        const QSet<QString> keys = keysForValuesAtRow(row, pattern);
        if (keys.isEmpty())
            continue;
        VLMNamedObject* object = namedObjectOfNode(VLIOutlineView::nodeForItem(outline->itemAtRow(row)));
        if (!object || planned.contains(object))
            continue;
        ObjectEdit edit;
        edit.object = object;
        if (keys.contains(VLMNamedObjectName)) {
            // The old value is stored next to the new one. A field left unset in the edit is one
            // that does not change.
            edit.oldName = object->name();
            edit.newName = pattern.stringByReplacingAllOfPattern(object->name());
        }
        if (keys.contains(VLMNamedObjectPlainTextNote) && !object->noteXMLElement().isEmpty()) {
            // Replaced run by run, so every run keeps its style.
            const VLMNamedObjectNoteTextStorage storage = object->noteTextStorageForBaseStyle(&baseStyle);
            VLMNamedObjectNoteTextStorage replaced(storage.baseStyle(), storage.owner());
            for (const VLMNamedObjectNoteTextStorage::Run& run : storage.runs()) {
                // Attachments are copied over as they are; only text runs go through the pattern.
                // Runs are appended in their old order, so the new storage sets its own positions
                // when lengths change.
                if (!run.attachment.isNull())
                    replaced.appendAttachment(run.attachment, run.attributes);
                else
                    replaced.appendText(pattern.stringByReplacingAllOfPattern(storage.string().mid(run.location, run.length)),
                                        run.attributes);
            }
            // A note that comes out the same is left out of the edit, and an object with neither a
            // new name nor a new note is left out of the plan.
            if (!replaced.hasSameContents(storage)) {
                edit.oldNote = storage;
                edit.newNote = replaced;
            }
        }
        if (edit.newName || edit.newNote) {
            planned.insert(object);
            edits.push_back(std::move(edit));
        }
    }
    const bool ok = applyEditsAllOrNothing(edits, Tr::tr("Replace All"),
                                           Tr::tr("The text could not be replaced. Nothing was changed."), outError);
    outline->deselectAll();
    outline->selectRowIndexes(selected, false);
    if (edited && edited->inTree())
        editNode(edited.get());
    outline->scrollToPoint(origin);
    return ok;
}

} // namespace velloc
