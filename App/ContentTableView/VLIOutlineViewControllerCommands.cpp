// The outline's commands: adding, grouping, rearranging, expanding,
// completing, dropping, deleting and editing rows, the Return key, and the
// validation of every one of them. The tree controller decides where rows go
// and makes the model changes; this file decides which operation a command
// asks for, what is checked first and what the person hears when it cannot
// run.

#include "App/ContentTableView/VLIOutlineViewController.h"

#include "App/ContentTableView/VLIConfirmationSheets.h"
#include "App/Document.h"
#include "App/Tr.h"
#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/Error.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Application.h"
#include "PlatformUI/Event.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Pasteboard.h"
#include "PlatformUI/Toolbar.h"
#include "PlatformUI/Window.h"
#include "PlatformUI/WindowController.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QApplication>
#include <QGuiApplication>

namespace velloc {

namespace {

using Perform = void (*)(VLIOutlineViewController&, QObject* sender);

// Commands that first check their own validation and beep when it refuses.
bool validated(VLIOutlineViewController& c, const QString& selector)
{
    // Asks validateAction afresh when the command runs, because a key or a direct call can arrive
    // without a menu or toolbar having validated the selector first. Callers must stop on false;
    // the beep has already been given, so they should not add their own.
    if (c.validateAction(selector))
        return true;
    platform::Application::beep();
    return false;
}

// The viewport counts as the outline because a scrolling Qt view can have the focus on either
// widget. A field being edited inside a row is a different widget, so this answers false then,
// which turns off the row versions of copy, cut, paste and delete while text is being typed.
bool outlineIsFocused(const VLIOutlineView* view)
{
    if (!view || !view->window())
        return false;
    const QWidget* focus = platform::Window::firstResponderWidgetOf(view);
    return focus && (focus == view || focus == view->viewport());
}

// Shared body of the indent, outdent and reorganize commands; the caller passes the tree
// controller's member function to run. The nodes are read inside the block, so the operation sees
// the selection as it stands when the block runs. A false result is reported from inside the block
// too, while the local error still exists.
void rearrange(VLIOutlineViewController& c, const QString& selector,
               bool (BKTreeController::*operation)(const std::vector<BKTreeNode*>&, BKTreeEditor*, platform::Error*))
{
    if (!validated(c, selector) || !c.treeController())
        return;
    c.performRearrangeActionPreservingSelection([&c, operation] {
        platform::Error error;
        if (!(c.treeController()->*operation)(c.sortedSelectedNodes(), &c, &error))
            c.presentCommandError(error);
    });
}

// With all set, the selection is ignored and the rows present now are taken: an outline of five
// rows gives the set 0 to 4. The set is complete before anything opens or closes, so rows that
// appear or vanish during the work do not alter it. An empty outline or selection ends quietly,
// with no beep.
void expandOrCollapse(VLIOutlineViewController& c, const QString& selector, bool expand, bool all, bool recursively)
{
    if (!validated(c, selector) || !c.outlineView())
        return;
    platform::IndexSet rows;
    if (all) {
        for (int row = 0; row < c.outlineView()->numberOfRows(); ++row)
            rows.insert(row);
    } else {
        rows = c.outlineView()->selectedRowIndexes();
    }
    if (rows.empty())
        return;
    if (expand)
        c.expandItemsAtIndexes(rows, recursively);
    else
        c.collapseItemsAtIndexes(rows, recursively);
}

// The two flags narrow the search. With both false any selected node that can have an expansion is
// enough, whatever its state; mustBeCollapsed asks for one still closed and mustBeExpanded for one
// already open. Setting both would match nothing. One fitting node is enough, so a mixed selection
// of leaves and groups passes.
bool someSelectedNodeCanExpand(VLIOutlineViewController& c, bool mustBeExpanded, bool mustBeCollapsed)
{
    for (BKTreeNode* node : c.sortedSelectedNodes()) {
        if (!c.canNodeHaveExpansion(node, true))
            continue;
        const bool expanded = c.isNodeExpanded(node);
        if ((mustBeExpanded && !expanded) || (mustBeCollapsed && expanded))
            continue;
        return true;
    }
    return false;
}

// Collapsing the selection: the selected rows, or for one row that cannot
// collapse (a leaf, or collapsed already) its parent is selected instead.
void collapseSelection(VLIOutlineViewController& c, const QString& selector, bool recursively)
{
    if (!validated(c, selector) || !c.outlineView() || !c.treeController())
        return;
    VLIOutlineView* view = c.outlineView();
    const platform::IndexSet rows = view->selectedRowIndexes();
    if (rows.empty())
        return;
    // Both flags are false, so this only says that some selected node can have an expansion, not
    // that it is open now. The single-row path therefore checks isNodeExpanded separately.
    const bool canCollapse = someSelectedNodeCanExpand(c, false, false);
    // With several rows there is no one parent to move to, so the step up to the parent is kept
    // for a single row and this branch returns either way.
    if (rows.size() > 1) {
        if (canCollapse)
            c.collapseItemsAtIndexes(rows, recursively);
        return;
    }
    BKTreeNode* first = c.treeController()->firstSelectedNode();
    if (canCollapse && first && c.isNodeExpanded(first)) {
        c.collapseItemsAtIndexes(rows, recursively);
        return;
    }
    // Selecting the parent makes repeated use of the command climb the tree: a leaf inside an open
    // group first moves the selection to the group, and the next use collapses that group. A
    // top-level row stops here, since its parent is the root node, which is not a row to select.
    BKTreeNode* parent = first ? first->parentNode() : nullptr;
    if (!parent || parent->isRootNode())
        return;
    const int parentRow = view->rowForItem(VLIOutlineView::itemForNode(parent));
    // The outline's own selection rule is asked about the parent row first. If it would change the
    // proposal, for example by leaving the row out, the selection stays as it is. A parent with no
    // row (negative index) skips this question and goes straight to selectNode.
    if (parentRow >= 0) {
        const platform::IndexSet proposed{parentRow};
        if (c.outlineViewSelectionIndexesForProposedSelection(view, proposed) != proposed)
            return;
    }
    c.selectNode(parent);
}

// Chooses by the editing state and sends the matching command through doCommandBySelector instead
// of calling the function, so edit: and stopEditing: keep one path each. The edit: validation
// needs the outline itself to have the focus, which is why an edit in progress has to be
// recognised before it.
void toggleEditing(VLIOutlineViewController& c)
{
    c.doCommandBySelector(c.wasEditingNode() ? QStringLiteral("stopEditing:") : QStringLiteral("edit:"));
}

// Only the first selected node is edited, however many are selected. The node is checked again
// after validation, since validation looks at the focus and the selection count and not at this
// pointer.
void editFirstSelected(VLIOutlineViewController& c)
{
    if (!validated(c, QStringLiteral("edit:")))
        return;
    BKTreeNode* node = c.treeController() ? c.treeController()->firstSelectedNode() : nullptr;
    if (!node) {
        platform::Application::beep();
        return;
    }
    c.editNode(node);
}

// Uses the same filter on the selected nodes as the toggleFlagState: validation, so a command that
// passed has at least one task to flag. The validation also refuses when there is no tree
// controller, which is what lets the pointer be used here without a test of its own.
void toggleFlag(VLIOutlineViewController& c)
{
    if (!validated(c, QStringLiteral("toggleFlagState:")))
        return;
    c.treeController()->toggleFlagState(VLMTreeController::tasksForNodesFilteringProjectTasks(c.sortedSelectedNodes()));
}

// The sorting option travels as a raw pointer in the menu item's represented object. The item does
// not own it, so the option must outlive the menu. A sender that is not a menu item, or an item
// without an option, beeps.
void sortWithOptionOfSender(VLIOutlineViewController& c, QObject* sender)
{
    auto* item = dynamic_cast<platform::MenuItem*>(sender);
    const auto* option = item ? static_cast<const VLMSortingOption*>(item->representedObject().value<void*>()) : nullptr;
    if (!option) {
        platform::Application::beep();
        return;
    }
    platform::Error error;
    if (!c.sortSelectionWithOption(option, &error))
        c.presentCommandError(error);
}

// The row a view of the outline sits in (none for anything else).
BKTreeNode* nodeOfSenderRow(VLIOutlineViewController& c, QObject* sender)
{
    auto* view = qobject_cast<QWidget*>(sender);
    VLIOutlineView* outline = c.outlineView();
    if (!view || !outline || !outline->isAncestorOf(view))
        return nullptr;
    // Climbs from the clicked control to the nearest enclosing cell, whose object value is the
    // outline item. A button nested two widgets deep in a cell thus finds the same row as the cell
    // itself.
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* cell = qobject_cast<platform::TableCellView*>(w))
            return VLIOutlineView::nodeForItem(cell->objectValue());
    return nullptr;
}

// A click went up over a field of a selected row: that field edits, the
// insertion point where the click was.
void editClickedView(VLIOutlineViewController& c, QObject* sender)
{
    BKTreeNode* node = nodeOfSenderRow(c, sender);
    if (!node)
        return;
    // The static cast holds because nodeOfSenderRow returns a node only for a sender that is a
    // QWidget.
    auto* view = static_cast<QWidget*>(sender);
    VLIOutlineView* outline = c.outlineView();
    const int clicks = outline->mouseEditClickCount();
    // Two clicks select by word and three by paragraph. Every other count, one as well as four or
    // more, falls to character granularity and gives a plain insertion point.
    const VLITextGranularity granularity = clicks == 2 ? VLITextGranularity::Word
                                         : clicks == 3 ? VLITextGranularity::Paragraph
                                                       : VLITextGranularity::Character;
    c.editNode(node, VLIEditingViewChooser::editingViewChooserWithEditingView(view, outline->mouseEditPoint(), granularity), {});
}

// The one list of commands this controller answers to: commandSelectors, respondsToAction,
// performAction and outlineViewPerformSelector all read it, so a new command needs an entry here
// before any of them sees it. It is built on first use and then shared by all controllers. The
// lambdas capture nothing, because only such lambdas convert to the plain function pointer type
// Perform; the controller comes in as an argument.
const QHash<QString, Perform>& commandTable()
{
    static const QHash<QString, Perform> table = [] {
        QHash<QString, Perform> t;
        t.insert(QStringLiteral("addItem:"), [](VLIOutlineViewController& c, QObject*) {
            if (validated(c, QStringLiteral("addItem:")))
                c.addItemWithSelector(QStringLiteral("addItem:"));
        });
        t.insert(QStringLiteral("addItemAbove:"), [](VLIOutlineViewController& c, QObject*) {
            if (validated(c, QStringLiteral("addItemAbove:")))
                c.addItemWithSelector(QStringLiteral("addItemAbove:"));
        });
        t.insert(QStringLiteral("addItemAndIndent:"), [](VLIOutlineViewController& c, QObject*) {
            if (validated(c, QStringLiteral("addItemAndIndent:")))
                c.addItemWithSelector(QStringLiteral("addItemAndIndent:"));
        });
        t.insert(QStringLiteral("addItemAndOutdent:"), [](VLIOutlineViewController& c, QObject*) {
            if (validated(c, QStringLiteral("addItemAndOutdent:")))
                c.addItemWithSelector(QStringLiteral("addItemAndOutdent:"));
        });
        t.insert(QStringLiteral("addEmptyGroup:"), [](VLIOutlineViewController& c, QObject*) {
            if (validated(c, QStringLiteral("addEmptyGroup:")))
                c.addGroupWithSelector(QStringLiteral("addEmptyGroup:"));
        });
        // The above and below variants skip validated() since defaultValidateAction has no rule
        // for them and would let them through. The check happens in addGroupWithSelector, which
        // beeps when the tree offers no insertion location.
        t.insert(QStringLiteral("addEmptyGroupAbove:"),
                 [](VLIOutlineViewController& c, QObject*) { c.addGroupWithSelector(QStringLiteral("addEmptyGroupAbove:")); });
        t.insert(QStringLiteral("addEmptyGroupBelow:"),
                 [](VLIOutlineViewController& c, QObject*) { c.addGroupWithSelector(QStringLiteral("addEmptyGroupBelow:")); });
        t.insert(QStringLiteral("indent:"), [](VLIOutlineViewController& c, QObject*) {
            rearrange(c, QStringLiteral("indent:"), &BKTreeController::indentNodes);
        });
        // Runs indent: under a second name. It goes through performAction with the original
        // sender, so when the outline sent it the tree controller may still take over the indent:,
        // and the indent: entry validates again under its own name.
        t.insert(QStringLiteral("reorganizeRight:"), [](VLIOutlineViewController& c, QObject* sender) {
            if (validated(c, QStringLiteral("reorganizeRight:")))
                c.performAction(QStringLiteral("indent:"), sender);
        });
        t.insert(QStringLiteral("outdent:"), [](VLIOutlineViewController& c, QObject*) {
            rearrange(c, QStringLiteral("outdent:"), &BKTreeController::outdentNodes);
        });
        t.insert(QStringLiteral("reorganizeLeft:"), [](VLIOutlineViewController& c, QObject*) {
            rearrange(c, QStringLiteral("reorganizeLeft:"), &BKTreeController::reorganizeLeft);
        });
        t.insert(QStringLiteral("reorganizeUp:"), [](VLIOutlineViewController& c, QObject*) {
            rearrange(c, QStringLiteral("reorganizeUp:"), &BKTreeController::reorganizeUp);
        });
        t.insert(QStringLiteral("reorganizeDown:"), [](VLIOutlineViewController& c, QObject*) {
            rearrange(c, QStringLiteral("reorganizeDown:"), &BKTreeController::reorganizeDown);
        });
        t.insert(QStringLiteral("expandAll:"), [](VLIOutlineViewController& c, QObject*) {
            expandOrCollapse(c, QStringLiteral("expandAll:"), true, true, true);
        });
        t.insert(QStringLiteral("collapseAll:"), [](VLIOutlineViewController& c, QObject*) {
            expandOrCollapse(c, QStringLiteral("collapseAll:"), false, true, true);
        });
        t.insert(QStringLiteral("expandSelection:"), [](VLIOutlineViewController& c, QObject*) {
            expandOrCollapse(c, QStringLiteral("expandSelection:"), true, false, false);
        });
        t.insert(QStringLiteral("expandSelectionCompletely:"), [](VLIOutlineViewController& c, QObject*) {
            expandOrCollapse(c, QStringLiteral("expandSelectionCompletely:"), true, false, true);
        });
        t.insert(QStringLiteral("collapseSelection:"), [](VLIOutlineViewController& c, QObject*) {
            collapseSelection(c, QStringLiteral("collapseSelection:"), false);
        });
        t.insert(QStringLiteral("collapseSelectionCompletely:"), [](VLIOutlineViewController& c, QObject*) {
            collapseSelection(c, QStringLiteral("collapseSelectionCompletely:"), true);
        });
        // Neither toggle is validated here; each beeps on its own when the selection holds nothing
        // it can act on.
        t.insert(QStringLiteral("toggleCompleted:"), [](VLIOutlineViewController& c, QObject*) { c.toggleCompleted(); });
        t.insert(QStringLiteral("toggleDropped:"), [](VLIOutlineViewController& c, QObject*) { c.toggleDropped(); });
        // A row's status circle acts on its own row, whatever is selected.
        t.insert(QStringLiteral("toggleCompletionState:"), [](VLIOutlineViewController& c, QObject* sender) {
            if (BKTreeNode* node = nodeOfSenderRow(c, sender))
                c.toggleCompletedForNodes({node});
            else
                platform::Application::beep();
        });
        t.insert(QStringLiteral("toggleDroppedState:"), [](VLIOutlineViewController& c, QObject* sender) {
            if (BKTreeNode* node = nodeOfSenderRow(c, sender))
                c.toggleDroppedForNodes({node});
            else
                platform::Application::beep();
        });
        t.insert(QStringLiteral("toggleFlagState:"), [](VLIOutlineViewController& c, QObject*) { toggleFlag(c); });
        // Validation refuses without a tree controller, so the pointer can be used directly below.
        // The same list of nodes is used to find the group's place and to fill it, which keeps the
        // two in agreement.
        t.insert(QStringLiteral("group:"), [](VLIOutlineViewController& c, QObject*) {
            if (!validated(c, QStringLiteral("group:")))
                return;
            BKTreeController* tree = c.treeController();
            const std::vector<BKTreeNode*> nodes = c.sortedSelectedNodes();
            platform::Error error;
            if (!tree->groupNodes(nodes, tree->insertionLocationForEdit(BKTreeEdit::Group, nodes, &c), &c, &error))
                c.presentCommandError(error);
        });
        t.insert(QStringLiteral("ungroup:"), [](VLIOutlineViewController& c, QObject*) {
            if (!validated(c, QStringLiteral("ungroup:")))
                return;
            platform::Error error;
            if (!c.treeController()->ungroupNodes(c.sortedSelectedNodes(), &error))
                c.presentCommandError(error);
        });
        t.insert(QStringLiteral("edit:"), [](VLIOutlineViewController& c, QObject*) { editFirstSelected(c); });
        // Not validated, so an edit can be ended even while a field has the focus, when edit:
        // itself would be refused.
        t.insert(QStringLiteral("stopEditing:"), [](VLIOutlineViewController& c, QObject*) { c.commitEditing(); });
        t.insert(QStringLiteral("toggleEditing:"), [](VLIOutlineViewController& c, QObject*) { toggleEditing(c); });
        // Numpad Enter passes through toggleEditing: and from there to edit: or stopEditing:, so
        // it opens the first selected row and pressing it again ends the edit.
        t.insert(QStringLiteral("pressedNumpadEnterKey:"),
                 [](VLIOutlineViewController& c, QObject*) { c.doCommandBySelector(QStringLiteral("toggleEditing:")); });
        // All three delete without the forward flag; only deleteForward: below passes true, and
        // deleteSelectedNodesForward hands that flag on to the tree controller. Validation, the
        // confirmation sheet and error handling are the same for all four.
        for (const char* s : {"delete:", "deleteItem:", "deleteBackward:"})
            t.insert(QLatin1String(s), [](VLIOutlineViewController& c, QObject*) { c.deleteSelectedNodesForward(false); });
        t.insert(QStringLiteral("deleteForward:"), [](VLIOutlineViewController& c, QObject*) { c.deleteSelectedNodesForward(true); });
        // No event is at hand on this path, so null is passed and selectorForReturnKey looks up
        // the current event itself. outlineViewPerformSelector handles insertNewline: before it
        // reaches this entry because it does have the event.
        t.insert(QStringLiteral("insertNewline:"), [](VLIOutlineViewController& c, QObject*) { c.insertNewlineWithEvent(nullptr); });
        t.insert(QStringLiteral("_editClickedView:"), [](VLIOutlineViewController& c, QObject* sender) { editClickedView(c, sender); });
        t.insert(QStringLiteral("_sortWithOption:"), [](VLIOutlineViewController& c, QObject* sender) { sortWithOptionOfSender(c, sender); });
        // The field toggles are the content outline's; the base has none.
        for (const char* s : {"toggleProjectFieldEditing:", "toggleTagsFieldEditing:", "toggleDeferFieldEditing:",
                              "togglePlannedFieldEditing:", "toggleDueFieldEditing:", "toggleNoteFieldEditing:",
                              "toggleRepeatFieldEditing:", "toggleTimeEstimateFieldEditing:",
                              "toggleNotificationsFieldEditing:", "toggleCompletionFieldEditing:"})
            t.insert(QLatin1String(s), [](VLIOutlineViewController&, QObject*) { platform::Application::beep(); });
        return t;
    }();
    return table;
}

// The same ten selectors as the beeping entries in commandTable. Validation answers false for them
// here, which disables their menu items, while the table entry beeps if one is sent anyway. A
// toggle added to one list belongs in the other as well.
const QSet<QString>& fieldToggles()
{
    static const QSet<QString> set{
        QStringLiteral("toggleProjectFieldEditing:"), QStringLiteral("toggleTagsFieldEditing:"),
        QStringLiteral("toggleDeferFieldEditing:"), QStringLiteral("togglePlannedFieldEditing:"),
        QStringLiteral("toggleDueFieldEditing:"), QStringLiteral("toggleNoteFieldEditing:"),
        QStringLiteral("toggleRepeatFieldEditing:"), QStringLiteral("toggleTimeEstimateFieldEditing:"),
        QStringLiteral("toggleNotificationsFieldEditing:"), QStringLiteral("toggleCompletionFieldEditing:")};
    return set;
}

// The menu titles that say whether one row or several are meant.
struct ExpansionTitles {
    const char* one;
    const char* many;
};
// The titles are kept untranslated; QT_TRANSLATE_NOOP only marks them for the translation tools,
// and validateMenuItem translates the chosen one each time, so the static table is not tied to a
// language.
const QHash<QString, ExpansionTitles>& expansionTitles()
{
    static const QHash<QString, ExpansionTitles> titles{
        {QStringLiteral("expandSelection:"), {QT_TRANSLATE_NOOP("Velloc", "Expand Item"), QT_TRANSLATE_NOOP("Velloc", "Expand Items")}},
        {QStringLiteral("expandSelectionCompletely:"),
         {QT_TRANSLATE_NOOP("Velloc", "Expand Item Completely"), QT_TRANSLATE_NOOP("Velloc", "Expand Items Completely")}},
        {QStringLiteral("collapseSelection:"), {QT_TRANSLATE_NOOP("Velloc", "Collapse Item"), QT_TRANSLATE_NOOP("Velloc", "Collapse Items")}},
        {QStringLiteral("collapseSelectionCompletely:"),
         {QT_TRANSLATE_NOOP("Velloc", "Collapse Item Completely"), QT_TRANSLATE_NOOP("Velloc", "Collapse Items Completely")}},
    };
    return titles;
}

// The preference object is looked up once and kept, but its value is read at each Return key, so a
// changed setting applies without a restart.
VLPreference* returnCreatesNewRowPreference()
{
    static VLPreference* preference = VLPreference::preferenceForKey(QStringLiteral("BKReturnShouldCreateNewRow"), true);
    return preference;
}

// The document of the outline's window, to break undo coalescing with.
void breakUndoCoalescing(const VLIOutlineViewController& c)
{
    platform::Window* window = c.outlineView() ? platform::Window::windowForWidget(c.outlineView()) : nullptr;
    platform::WindowController* windowController = window ? window->windowController() : nullptr;
    if (auto* document = windowController ? dynamic_cast<Document*>(windowController->document()) : nullptr)
        document->breakUndoCoalescingIfPossibleForWindowController(windowController);
}

// The item addition wrapper: an undo step of its own, the queued
// notifications flushed, and the new row's title edited before the next
// display (also when the block throws).
void performItemAddition(VLIOutlineViewController& c, const std::function<platform::KeyValueObservable*()>& block)
{
    // Has to come before the block: once the new row is made, its changes could already have
    // joined the undo step of the typing before it.
    breakUndoCoalescing(c);
    platform::KeyValueObservable* result = nullptr;
    // Captures result by reference because it is still null when the lambda is made, then copies
    // it at the moment of scheduling, since the inner block runs after this function has returned.
    auto scheduleEdit = [&c, &result] {
        QPointer<QObject> alive(c.outlineView());
        auto* object = result;
        VLIOutlineViewController* controller = &c;
        platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock([alive, controller, object] {
            // The block runs later, so everything is tested again: the view may be gone, the
            // controller invalidated or the tree controller removed. A null object means the
            // addition failed or threw before giving a row, and then nothing is edited.
            if (!alive || !object || controller->hasBeenInvalidated() || !controller->treeController())
                return;
            // The node is looked up now and not when the row was made, because the tree may have
            // been rebuilt in between; the model object is what stays the same.
            BKTreeNode* node = controller->treeController()->nodeForObject(object);
            controller->editModelObject(object, node, VLIEditingViewChooser::editingViewChooserForTitleField(), {});
        });
    };
    try {
        result = block();
        // Flushed before the edit is scheduled so that the tree learns of the new object first. If
        // the flush throws, result is already set and the title edit is still scheduled; if the
        // block throws, result is null and the scheduled edit does nothing.
        c.flushQueuedNotifications();
    } catch (...) {
        scheduleEdit();
        throw;
    }
    scheduleEdit();
}

} // namespace

// ---- the responder ----

QStringList VLIOutlineViewController::commandSelectors()
{
    return commandTable().keys();
}

bool VLIOutlineViewController::respondsToAction(const QString& action) const
{
    return commandTable().contains(action) || Responder::respondsToAction(action);
}

// Returns true for any command in the table, even one that only beeped, so true means handled and
// not done. Selectors outside the table go to the base responder and its answer is returned.
bool VLIOutlineViewController::performAction(const QString& action, QObject* sender)
{
    const auto it = commandTable().constFind(action);
    if (it == commandTable().constEnd())
        return Responder::performAction(action, sender);
    // A key of the outline: the tree controller gets first refusal.
    if (outlineView_ && sender == outlineView_.data() && treeController_) {
        const platform::Event event = platform::Application::shared()->currentEvent();
        if (treeController_->treeEditorDoCommandBySelector(this, action, event.isKeyEvent() ? &event : nullptr))
            return true;
    }
    (*it)(*this, sender);
    return true;
}

// The path for keys the outline has bound. The tree controller goes first, then the Return key
// with its real event, then the table, then the base responder. No validation is done here;
// commands that need it do it themselves or come through performActionWithDelegateIfValid.
void VLIOutlineViewController::outlineViewPerformSelector(VLIOutlineView* outlineView, const QString& selector,
                                                          const platform::Event* event)
{
    if (treeController_ && treeController_->treeEditorDoCommandBySelector(this, selector, event))
        return;
    if (selector == QLatin1String("insertNewline:")) {
        insertNewlineWithEvent(event);
        return;
    }
    const auto it = commandTable().constFind(selector);
    if (it != commandTable().constEnd())
        (*it)(*this, outlineView);
    else
        Responder::performAction(selector, outlineView);
}

void VLIOutlineViewController::performActionWithDelegateIfValid(const QString& selector, const platform::Event* event)
{
    if (!validateAction(selector)) {
        platform::Application::beep();
        return;
    }
    outlineViewPerformSelector(outlineView_, selector, event);
}

// ---- validation ----

bool VLIOutlineViewController::validateAction(const QString& action)
{
    return validateActionForNodes(action, selectedNodes());
}

bool VLIOutlineViewController::validateMenuItemForOutlineView(platform::UserInterfaceItem* item)
{
    return item && validateUserInterfaceItem(item);
}

// Two stages: a tree controller that also implements BKActionValidator can veto a command that
// maps to a BKTreeEdit, and then the default rules decide. The validator can only refuse; its
// consent still leaves defaultValidateAction to answer. Selectors with no matching edit go
// straight to the second stage.
bool VLIOutlineViewController::validateActionForNodes(const QString& action, const QSet<BKTreeNode*>& nodes)
{
    if (treeController_) {
        if (const std::optional<BKTreeEdit> edit = BKTreeEditForSelector(action))
            if (auto* validator = dynamic_cast<BKActionValidator*>(treeController_))
                if (!validator->actionValidatorValidateAction(treeController_, *edit))
                    return false;
    }
    return defaultValidateAction(action, nodes);
}

bool VLIOutlineViewController::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    return item && validateActionForNodes(item->action(), selectedNodes());
}

bool VLIOutlineViewController::validateToolbarItem(platform::ToolbarItem* item)
{
    return validateUserInterfaceItem(item);
}

bool VLIOutlineViewController::validateMenuItem(platform::MenuItem* item)
{
    if (!item)
        return false;
    // A sort item is judged by whether it carries an option, the same thing sortWithOptionOfSender
    // needs, and the general rules are skipped.
    if (item->action() == QLatin1String("_sortWithOption:"))
        return item->representedObject().isValid() && item->representedObject().value<void*>() != nullptr;
    const auto titles = expansionTitles().constFind(item->action());
    if (titles != expansionTitles().constEnd()) {
        // The title is set whether or not the item ends up enabled. One selected row gives "Expand
        // Item"; two or more, and also none, give "Expand Items".
        const bool one = outlineView_ && outlineView_->numberOfSelectedRows() == 1;
        item->setTitle(Tr::tr(one ? titles->one : titles->many));
    }
    return validateUserInterfaceItem(item);
}

// Answers for the tree controller's current selection and leaves the node set it is given unused.
// The rules are tested in order and the first matching selector decides. A selector with no rule
// is allowed at the end, so such commands must handle their own empty cases when they run. Without
// a tree or an outline everything is refused.
bool VLIOutlineViewController::defaultValidateAction(const QString& action, const QSet<BKTreeNode*>&)
{
    if (!treeController_ || !outlineView_)
        return false;
    const bool focused = outlineIsFocused(outlineView_);
    const qsizetype selected = treeController_->selectedNodeCount();
    // Asks the tree controller whether an edit is possible for the selected nodes. These edits do
    // not test the focus, so adding, indenting and moving rows stay available while a field is
    // being edited; grouping adds the focus test itself.
    const auto canEdit = [this](BKTreeEdit edit) {
        std::vector<BKTreeNode*> nodes = sortedSelectedNodes();
        return treeController_->canPerformEdit(edit, nodes, this);
    };

    // Pasteboard commands: rows that the tree can write (Cut: and delete),
    // a clipboard the tree can read; only while the outline itself has the
    // focus (a field being edited copies its own text).
    if (action == QLatin1String("copy:") || action == QLatin1String("cut:")) {
        if (!focused || selected == 0 || treeController_->writablePasteboardTypesForNodes(sortedSelectedNodes()).isEmpty())
            return false;
        // Cut passes the same tests as copy and must also be allowed to delete the rows, since it
        // removes them.
        return action == QLatin1String("copy:") || treeController_->canDeleteSelectedNodes();
    }
    if (action == QLatin1String("paste:"))
        return focused && canPasteFromPasteboard(platform::Pasteboard::general());
    if (action == QLatin1String("duplicate:"))
        return focused && selected > 0 && canDuplicateSelectedRows();
    if (action == QLatin1String("delete:") || action == QLatin1String("deleteBackward:")
        || action == QLatin1String("deleteForward:") || action == QLatin1String("deleteItem:")
        || action == QLatin1String("deleteSelectedNodesForward:"))
        return focused && treeController_->canDeleteSelectedNodes();
    // Needs a selected node that is still closed, while the complete form below accepts an open
    // one too, because closed groups may remain deeper inside it.
    if (action == QLatin1String("expandSelection:"))
        return selected > 0 && someSelectedNodeCanExpand(*this, false, true);
    if (action == QLatin1String("expandSelectionCompletely:"))
        return selected > 0 && someSelectedNodeCanExpand(*this, false, false);
    if (action == QLatin1String("collapseSelection:") || action == QLatin1String("collapseSelectionCompletely:")) {
        if (selected == 0)
            return false;
        // For one row this follows collapseSelection, which may select the parent instead of
        // collapsing. A leaf inside a group is valid because there is a parent to go to; a leaf at
        // the top level is not, as its parent is the root. With several rows at least one has to
        // be open.
        if (outlineView_->numberOfSelectedRows() <= 1) {
            if (someSelectedNodeCanExpand(*this, false, false))
                return true;
            BKTreeNode* first = treeController_->firstSelectedNode();
            return first && first->parentNode() && !first->parentNode()->isRootNode();
        }
        return someSelectedNodeCanExpand(*this, true, false);
    }
    // Both need the focus and a selection; only grouping also asks the tree controller for
    // permission.
    if (action == QLatin1String("group:") || action == QLatin1String("edit:"))
        return focused && selected > 0 && (action != QLatin1String("group:") || canEdit(BKTreeEdit::Group));
    if (action == QLatin1String("ungroup:"))
        return focused && treeController_->canUngroup();
    if (action == QLatin1String("addItemAndOutdent:")) {
        // One outdentable row in the selection is enough, but the tree controller must agree to
        // the edit as well.
        const std::vector<BKTreeNode*> nodes = sortedSelectedNodes();
        return std::any_of(nodes.begin(), nodes.end(), [](BKTreeNode* node) { return VLIIsNodeOutdentable(node); })
            && canEdit(BKTreeEdit::AddItemAndOutdent);
    }
    if (action == QLatin1String("addItem:"))
        return canEdit(BKTreeEdit::AddItem);
    if (action == QLatin1String("addItemAbove:"))
        return canEdit(BKTreeEdit::AddItemAbove);
    if (action == QLatin1String("addItemAndIndent:"))
        return canEdit(BKTreeEdit::AddItemAndIndent);
    if (action == QLatin1String("addEmptyGroup:"))
        return canEdit(BKTreeEdit::AddEmptyGroup);
    if (action == QLatin1String("indent:") || action == QLatin1String("reorganizeRight:"))
        return canEdit(BKTreeEdit::Indent);
    if (action == QLatin1String("reorganizeLeft:"))
        return canEdit(BKTreeEdit::ReorganizeLeft);
    if (action == QLatin1String("outdent:"))
        return canEdit(BKTreeEdit::Outdent);
    if (action == QLatin1String("reorganizeUp:"))
        return canEdit(BKTreeEdit::ReorganizeUp);
    if (action == QLatin1String("reorganizeDown:"))
        return canEdit(BKTreeEdit::ReorganizeDown);
    if (action == QLatin1String("toggleFlagState:"))
        return !VLMTreeController::tasksForNodesFilteringProjectTasks(sortedSelectedNodes()).empty();
    // The base outline has no field editors for these, so they are always refused at this level.
    if (fieldToggles().contains(action))
        return false;
    return true;
}

// ---- the Return key ----

bool VLIOutlineViewController::classicShouldReturnWhileEditingCreateNewRow() const
{
    return returnCreatesNewRowPreference()->boolValue();
}

// Decides whether Return with Option adds a group or an item. A folder counts even when empty, a
// context only when it has children. Null, an object of another type and a deleted or invalidated
// object all answer false.
bool VLIOutlineViewController::isContainerObject(platform::KeyValueObservable* object)
{
    auto* model = dynamic_cast<TDOObject*>(object);
    if (!model || model->hasBeenDeletedOrInvalidated())
        return false;
    if (isFolder(model))
        return true;
    return isContext(model) && model->valueForKey(VLMTreeObjectChildrenCount).toInt() > 0;
}

// Turns the key and its modifiers into a command and changes nothing itself. The order of the
// tests matters: numpad Enter first, then ending an edit, then Shift with Option before either
// alone. It never returns insertNewline:, so the result cannot lead back into the Return handling.
QString VLIOutlineViewController::selectorForReturnKey(const platform::Event* event) const
{
    platform::Event current;
    if (!event) {
        current = platform::Application::shared()->currentEvent();
        if (current.type() == platform::EventType::KeyDown)
            event = &current;
    }
    const QString characters = event ? event->characters() : QString();
    const QChar first = characters.isEmpty() ? QChar(platform::CarriageReturnCharacter) : characters.at(0);
    // Without the key event (a field's own binding sent the command) the
    // modifiers held now stand for it.
    const unsigned modifiers = event ? event->modifierFlags() : platform::modifierFlagsFromQt(QGuiApplication::keyboardModifiers());
    if (event && event->type() == platform::EventType::KeyDown && first == QChar(platform::EnterCharacter))
        return QStringLiteral("pressedNumpadEnterKey:");
    // Control matters only together with a carriage return, and its one effect is to skip the
    // stopEditing: test below, so Control-Return adds a row in the middle of an edit even if the
    // preference says Return should end it.
    const bool control = first == QChar(platform::CarriageReturnCharacter) && (modifiers & platform::ControlKeyMask);
    const bool shift = modifiers & platform::ShiftKeyMask;
    const bool option = modifiers & platform::AlternateKeyMask;

    platform::KeyValueObservable* firstObject = nullptr;
    platform::KeyValueObservable* lastObject = nullptr;
    // The first selected row decides for commands that add above and the last for those that add
    // below, since the new row lands next to that end of the selection. With rows 2, 3 and 6
    // selected these are 2 and 6. With no selection both stay null and the item commands are
    // chosen.
    if (outlineView_) {
        const platform::IndexSet rows = outlineView_->selectedRowIndexes();
        if (!rows.empty()) {
            if (BKTreeNode* node = VLIOutlineView::nodeForItem(outlineView_->itemAtRow(*rows.begin())))
                firstObject = node->modelObject();
            if (BKTreeNode* node = VLIOutlineView::nodeForItem(outlineView_->itemAtRow(*rows.rbegin())))
                lastObject = node->modelObject();
        }
    }
    if (!classicShouldReturnWhileEditingCreateNewRow() && wasEditingNode() && !control)
        return QStringLiteral("stopEditing:");
    // With a folder as first row, Shift-Option-Return gives addEmptyGroupAbove:; with a task there
    // it gives addItemAbove:. Shift alone always adds an item.
    if (shift && option)
        return isContainerObject(firstObject) ? QStringLiteral("addEmptyGroupAbove:") : QStringLiteral("addItemAbove:");
    if (shift)
        return QStringLiteral("addItemAbove:");
    if (option)
        return isContainerObject(lastObject) ? QStringLiteral("addEmptyGroupBelow:") : QStringLiteral("addItem:");
    return QStringLiteral("addItem:");
}

void VLIOutlineViewController::insertNewlineWithEvent(const platform::Event* event)
{
    doCommandBySelector(selectorForReturnKey(event));
}

// ---- adding ----

BKTreeNodeInsertionLocation VLIOutlineViewController::nodeInsertionLocationForSelector(const QString& selector)
{
    if (!treeController_)
        return {};
    // The two selectors below are given their edit by hand: a group above goes exactly where an
    // item above would go, and a group below uses the place of addEmptyGroup:. A selector with no
    // edit yields the none location, which callers answer with a beep.
    std::optional<BKTreeEdit> edit = BKTreeEditForSelector(selector);
    if (selector == QLatin1String("addEmptyGroupBelow:"))
        edit = BKTreeEdit::AddEmptyGroup;
    else if (selector == QLatin1String("addEmptyGroupAbove:"))
        edit = BKTreeEdit::AddItemAbove;
    if (!edit)
        return {};
    return treeController_->insertionLocationForEdit(*edit, sortedSelectedNodes(), this);
}

// The location is tested before the open edit is committed, so an add that is refused beeps and
// leaves the user's editing undisturbed.
void VLIOutlineViewController::addItemWithSelector(const QString& selector)
{
    const BKTreeNodeInsertionLocation location = nodeInsertionLocationForSelector(selector);
    if (BKTreeNodeInsertionLocationIsNone(location)) {
        platform::Application::beep();
        return;
    }
    if (editingNode())
        commitEditing();
    addItemAtLocation(location);
}

// The location and completion can be captured by reference because performItemAddition runs this
// block before it returns. Completion is called only for a new item, and before the queued
// notifications are flushed and the title edit scheduled, so it can still set up the object.
void VLIOutlineViewController::addItemAtLocation(const BKTreeNodeInsertionLocation& location,
                                                 const std::function<void(platform::KeyValueObservable*)>& completion)
{
    if (!treeController_)
        return;
    performItemAddition(*this, [this, &location, &completion]() -> platform::KeyValueObservable* {
        // The parent stays alive while the tree rebuilds around the new row.
        BKTreeNode* parentNode = location.parentNode();
        const std::shared_ptr<BKTreeNode> keptParent = parentNode ? parentNode->shared_from_this() : nullptr;
        platform::Error error;
        platform::KeyValueObservable* item = treeController_->addItemAtLocation(location, this, &error);
        if (item) {
            if (completion)
                completion(item);
        } else {
            presentCommandError(error);
        }
        return item;
    });
}

// The location is worked out inside the block, so a refusal returns null and no title edit
// follows. Unlike addItemWithSelector, this does not commit an open edit itself.
void VLIOutlineViewController::addGroupWithSelector(const QString& selector)
{
    if (!treeController_)
        return;
    performItemAddition(*this, [this, &selector]() -> platform::KeyValueObservable* {
        const BKTreeNodeInsertionLocation location = nodeInsertionLocationForSelector(selector);
        if (BKTreeNodeInsertionLocationIsNone(location)) {
            platform::Application::beep();
            return nullptr;
        }
        platform::Error error;
        platform::KeyValueObservable* group = treeController_->addGroupObjectAtLocation(location, &error);
        if (!group)
            presentCommandError(error);
        return group;
    });
}

// ---- completing, dropping, deleting ----

void VLIOutlineViewController::toggleCompleted() { toggleCompletedForNodes(sortedSelectedNodes()); }

void VLIOutlineViewController::toggleDropped()
{
    const std::vector<BKTreeNode*> nodes(selectedNodes().begin(), selectedNodes().end());
    toggleDroppedForNodes(nodes);
}

// Works on the nodes it is given, so the status circle can pass its own row while the menu command
// passes the selection. Nodes without a model object are skipped and anything that is not a task
// is left out; if no live task remains it beeps.
void VLIOutlineViewController::toggleCompletedForNodes(const std::vector<BKTreeNode*>& nodes)
{
    std::vector<TDOObject*> objects;
    for (BKTreeNode* node : nodes)
        if (TDOObject* object = VLMTreeController::modelObjectOfNode(node))
            objects.push_back(object);
    std::vector<VLMTask*> tasks;
    VLMTask::partitionObjects(objects, &tasks, nullptr);
    std::erase_if(tasks, [](VLMTask* task) { return task->hasBeenDeletedOrInvalidated(); });
    if (tasks.empty() || !treeController_) {
        platform::Application::beep();
        return;
    }
    // Reopens tasks only when all of them are completed. With three tasks of which one is done,
    // this is false and the sheet below is started for the other two; using the command again once
    // all three are done reopens them all.
    if (std::all_of(tasks.begin(), tasks.end(), [](VLMTask* task) { return task->isCompleted(); })) {
        treeController_->toggleCompletionState(tasks); // every one remaining again, one undo step
        return;
    }
    // Completed ones stay completed; the others complete as the status
    // circle completes them: asking first where the model says so.
    std::vector<TDOObject*> open;
    for (VLMTask* task : tasks)
        if (!task->isCompleted())
            open.push_back(task);
    VLIConfirmationSheets::beginSheetModalForObjects(commandWindow(), VLMTreeObjectResolutionOperation::Complete, open,
                                                     QDateTime(), false, true);
}

void VLIOutlineViewController::toggleDroppedForNodes(const std::vector<BKTreeNode*>& nodes)
{
    // Dropping needs a store that supports hidden dates on active objects. A tree controller
    // without a local store is not held back by this test.
    VLMXMLDataStore* store = treeController_ ? treeController_->localDataStore() : nullptr;
    if (!treeController_ || (store && !store->hasCapabilityNamed(XMLCapabilityActiveObjectHiddenDates))) {
        platform::Application::beep();
        return;
    }
    std::vector<TDOObject*> objects;
    for (BKTreeNode* node : nodes)
        if (TDOObject* object = VLMTreeController::modelObjectOfNode(node))
            objects.push_back(object);
    std::vector<VLMTask*> tasks;
    std::vector<TDOObject*> others;
    VLMTask::partitionObjects(objects, &tasks, &others);
    // Besides tasks only folders and contexts can be dropped. The two lists serve only to find out
    // whether there is anything to drop; the sheet is given the nodes themselves.
    std::erase_if(others, [](TDOObject* object) { return !isFolder(object) && !isContext(object); });
    if (tasks.empty() && others.empty()) {
        platform::Application::beep();
        return;
    }
    VLIConfirmationSheets::beginSheetModalFor(commandWindow(), VLMTreeObjectResolutionOperation::Drop, nodes, QDateTime(),
                                              true, true);
}

void VLIOutlineViewController::deleteSelectedNodesForward(bool forward)
{
    if (!treeController_)
        return;
    // Pending changes are applied and the tree arranged before validation, so the check and the
    // list of nodes below rest on the present state and not on rows already out of date.
    flushQueuedNotifications();
    treeController_->arrangeTree();
    // Refusal must return here, before beginSelectionChanging, because there is no callback on
    // this path to close the bracket.
    if (!validated(*this, QStringLiteral("deleteSelectedNodesForward:")))
        return;
    beginSelectionChanging();
    // The bracket closes once, whichever way the sheet ends; a controller
    // gone meanwhile has closed everything already.
    QPointer<QObject> alive(lifetime());
    const std::vector<BKTreeNode*> nodes = sortedSelectedNodes();
    VLIConfirmationSheets::beginSheetModalFor(
        commandWindow(), VLMTreeObjectResolutionOperation::Delete, nodes, QDateTime(), false, false,
        [this, alive] {
            if (alive)
                doneSelectionChanging();
        },
        [this, alive, forward](bool) {
            if (!alive)
                return;
            // The tree controller is tested again because it may have been removed while the sheet
            // was up; the error is then null and presentCommandError only beeps. The selection
            // bracket is closed after the deletion on success and failure alike.
            platform::Error error;
            if (!treeController_ || !treeController_->deleteSelectedNodesForward(forward, &error))
                presentCommandError(error);
            doneSelectionChanging();
        });
}

// ---- errors ----

QWidget* VLIOutlineViewController::commandWindow() const
{
    return outlineView_ ? outlineView_->window() : nullptr;
}

// An operation may fail without filling in an error, and a beep then stands for the message. A
// cancellation by the user is silent, since the person already knows. Any other error is shown for
// the outline's window, which is null when there is no outline.
void VLIOutlineViewController::presentCommandError(const platform::Error& error)
{
    if (error.isNull()) {
        platform::Application::beep();
        return;
    }
    if (error.isUserCancelled())
        return;
    platform::Application::shared()->presentError(error, commandWindow(), {});
}

} // namespace velloc
