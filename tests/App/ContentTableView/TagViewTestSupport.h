/*
 * Chips and editors created inside RecordingTagHost call back into it, and it writes most calls
 * down as short strings instead of acting on them. A test sets the public fields first to choose
 * the answers, sends its events, and then compares takeCalls() with the expected text. Requests
 * meant for the field's delegate go to a separate RecordingTagDelegate, which keeps its own lists
 * until the test clears them. As nothing is really removed, moved or focused by these answers, the
 * same chip can be used for one event after another.
 */
#pragma once
// A stand-in for the tag field around chips and the editor: a plain widget
// that records what its chips and its editor ask of it, with a recording
// field delegate. The tags are the completion tests' real store's
// (Errands, Errands : Phone, Waiting).

#include "../Completion/CompletionTestSupport.h"

#include "App/ContentTableView/TagEditorView.h"
#include "App/ContentTableView/TagView.h"
#include "VellocModel/Objects/VLMContext.h"

#include <QMenu>
#include <QWidget>
#include <vector>

namespace velloc::test {

struct RecordingTagDelegate : TagCollectionViewDelegate {
    QList<Tag> displayedTags() override { return {}; }
    void removeTag(const Tag& tag) override { removed.push_back(tag); }
    void addTagNamed(const QString& name) override { added.push_back(name); }
    void moveTagLeft(VLMContext* tag) override { calls.push_back("moveTagLeft " + str(tag->name())); }
    void moveTagRight(VLMContext* tag) override { calls.push_back("moveTagRight " + str(tag->name())); }
    // Carries the full hierarchical name under the tag reference type, the type the drag test
    // looks for in the dragged data. The request itself is not recorded.
    std::optional<platform::PasteboardItem> pasteboardItemForTag(VLMContext* tag) override
    {
        platform::PasteboardItem item;
        item.setString(tag->hierarchicalName(), tagReferencePasteboardType());
        return item;
    }
    void copyTag(VLMContext* tag) override { calls.push_back("copyTag " + str(tag->name())); }
    // Ignores the pasteboard, so a test decides what a paste finds without touching a real one.
    std::vector<VLMContext*> tagsFromPasteboard(const platform::Pasteboard&) override { return pasteboardTags; }
    // Each name is followed by a comma, so pasting Waiting behind Errands is recorded as
    // "insertTags Waiting, after Errands". The location must carry a tag, as its name is read.
    void insertTags(const std::vector<VLMContext*>& tags, const TagInsertionLocation& location) override
    {
        std::string names;
        for (VLMContext* t : tags)
            names += str(t->name()) + ",";
        calls.push_back("insertTags " + names + (location.side == TagInsertionLocation::Side::After ? " after " : " before ")
                        + str(location.tag.modelObject->name()));
    }

    std::vector<Tag> removed;
    std::vector<QString> added;
    std::vector<std::string> calls;
    std::vector<VLMContext*> pasteboardTags;
};

class RecordingTagHost : public QWidget, public TagViewHost, public TagEditorViewDelegate {
public:
    using QWidget::QWidget;

    // TagViewHost
    TagCollectionViewDelegate* tagCollectionDelegate() const override { return delegate; }
    void tagViewDidSelect(TagView* chip) override { calls.push_back("select " + str(chip->text())); }
    void tagViewDidDeselect(TagView* chip) override { calls.push_back("deselect " + str(chip->text())); }
    // The chip is left in place. The last word tells which neighbour the caller wants selected
    // next, as in "removeTag Phone previous".
    void removeTag(const Tag& tag, bool selectingPrevious) override
    {
        calls.push_back(std::string("removeTag ") + str(tag.modelObject->name()) + (selectingPrevious ? " previous" : " next"));
    }
    // With no title set, the chip words the menu item itself.
    std::optional<QString> removeMenuItemTitleForTagNamed(const QString&) override { return removeTitle; }
    QMenu* truncationMenuForTagView(TagView*, QWidget* parent) override
    {
        if (!offersTruncationMenu)
            return nullptr;
        auto* menu = new QMenu(parent);
        menu->addAction(QStringLiteral("Waiting"));
        return menu;
    }
    // Direct children only, and hidden ones too, since findChildren does not look at visibility. A
    // chip left over from an earlier step therefore still counts as a neighbour until it is
    // deleted.
    QList<TagView*> visibleTagViews() const override { return findChildren<TagView*>(Qt::FindDirectChildrenOnly); }
    void startTagEditing(bool atStart) override { calls.push_back(atStart ? "startTagEditing atStart" : "startTagEditing"); }
    void gotoTag(const Tag& tag) override { calls.push_back("gotoTag " + str(tag.modelObject->name())); }
    bool isInTableRow() const override { return inTableRow; }
    bool isTableRowSelected() const override { return rowSelected; }
    bool focusPreviousKeyViewOfTagField() override
    {
        calls.push_back("focusPrevious");
        return true;
    }
    // The "cell " prefix sets commands passed on to the field apart from calls such as
    // "focusPrevious" that have a method of their own.
    bool tagViewDoCommandBySelector(TagView*, const QString& command) override
    {
        calls.push_back("cell " + str(command));
        return true;
    }

    // TagEditorViewDelegate
    void tagEditorViewDidChooseTagNamed(TagEditorView*, const QString& name) override { calls.push_back("chose " + str(name)); }
    // Only the old style is passed in and recorded; a test reads the new one from the editor.
    void tagEditorViewDidChangeConditionalDisplayStyleFrom(TagEditorView*, unsigned previous) override
    {
        calls.push_back("styleFrom " + std::to_string(previous));
    }
    void tagEditorViewSelectLastTag(TagEditorView*) override { calls.push_back("selectLastTag"); }
    bool tagEditorViewRepresentsObjects(TagEditorView*) override { return representsObjects; }
    void tagEditorViewRemoveLastTag(TagEditorView*) override { calls.push_back("removeLastTag"); }
    bool tagEditorViewFocusPreviousKeyView(TagEditorView*) override
    {
        calls.push_back("editorFocusPrevious");
        return true;
    }

    // Empties the list as it reads it, so each check sees only what happened since the last one.
    // Two calls come back as "removeTag Phone previous | gotoTag Phone", and none as an empty
    // string.
    std::string takeCalls()
    {
        std::string joined;
        for (const std::string& c : calls)
            joined += (joined.empty() ? "" : " | ") + c;
        calls.clear();
        return joined;
    }

    // Not owned: it has to outlive the host or be reset first. Null stands for a field without a
    // delegate.
    RecordingTagDelegate* delegate = nullptr;
    std::optional<QString> removeTitle;
    bool offersTruncationMenu = true;
    bool inTableRow = false;
    bool rowSelected = false;
    bool representsObjects = true;
    std::vector<std::string> calls;
};

} // namespace velloc::test
