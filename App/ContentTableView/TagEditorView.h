#pragma once
// The inline editor after the last chip of a tag field: a single-line
// completion field over the database's tags. Picking a completion (Return,
// Tab or a click in the list) assigns that tag through the delegate; Delete
// in the empty editor removes the last tag of the represented actions (a
// held key removes one only; with the list open it only closes the list);
// Left at its very start selects the last chip; Shift+Tab leaves the whole
// field for the view before it. Shown, it looks like an empty chip: a
// bordered, rounded field in the editor colours of the field's
// TagAppearance, with a short placeholder.
//
// Its look follows three things: the display style (0 hides it, 2 is the
// pointer over it, 5 the tag field editing, the others at rest), whether it
// is editing, and shouldForceHideBorderWhenNotEditing (no border and no
// padding while idle).
//
// It is its own completion delegate (a tag picked in the list becomes
// tagEditorViewDidChooseTagNamed); the row cell is its text field delegate
// and maps it to the key VLITaskEditingTag (TableCellView.h).
//
// GUI thread only.

#include "App/Completion/VLICompletionTextField.h"
#include "App/ContentTableView/TagCollectionAppearance.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "App/Theme/VLIThemedAppearance.h"

#include <QMarginsF>
#include <QString>
#include <optional>

namespace velloc {

class TagEditorView;

// What the editor tells its field (TagCollectionView). Defaults do nothing.
class TagEditorViewDelegate {
public:
    virtual ~TagEditorViewDelegate() = default;
    // A tag was picked: its hierarchical name ("" when it has none).
    virtual void tagEditorViewDidChooseTagNamed(TagEditorView*, const QString& /*hierarchicalName*/) {}
    // The editor's display style changed from `previousStyle`.
    virtual void tagEditorViewDidChangeConditionalDisplayStyleFrom(TagEditorView*, unsigned /*previousStyle*/) {}
    // Left at the very start: select the last chip (or keep the editor).
    virtual void tagEditorViewSelectLastTag(TagEditorView*) {}
    // Whether the field represents at least one action (Left and Delete act
    // only then).
    virtual bool tagEditorViewRepresentsObjects(TagEditorView*) { return false; }
    // Delete in the empty editor: remove the last tag of the represented
    // actions (nothing without one).
    virtual void tagEditorViewRemoveLastTag(TagEditorView*) {}
    // Shift+Tab: focus the view before the whole field; false when there is
    // none (the editor then ends editing as a field does).
    virtual bool tagEditorViewFocusPreviousKeyView(TagEditorView*) { return false; }
    // The database whose tags are offered, when the editor was given none
    // (setDataStore / setDataStoreProvider).
    virtual VLMXMLDataStore* tagEditorViewDataStore(TagEditorView*) { return nullptr; }
};

class TagEditorView : public VLICompletionTextField,
                      public VLIConditionalVisibility,
                      public VLICompletionTextFieldDelegate,
                      public VLIThemedAppearanceClient {
    Q_OBJECT
public:
    explicit TagEditorView(QWidget* parent = nullptr);
    ~TagEditorView() override;

    TagEditorViewDelegate* tagEditorDelegate() const { return tagEditorDelegate_; }
    void setTagEditorDelegate(TagEditorViewDelegate* delegate) { tagEditorDelegate_ = delegate; }

    // ---- look ----
    const std::optional<TagAppearance>& tagAppearance() const { return tagAppearance_; }
    void setTagAppearance(const std::optional<TagAppearance>& appearance);
    bool shouldForceHideBorderWhenNotEditing() const { return forceHideBorder_; }
    // Run updateBorderWidth() after changing it (the field does).
    void setShouldForceHideBorderWhenNotEditing(bool hide) { forceHideBorder_ = hide; }
    // What is drawn now: the border width (0: none), its colour, the fill
    // (none: no fill), the corner radius and the text insets.
    double borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_; }
    std::optional<QColor> backgroundFill() const { return background_; }
    double cornerRadius() const { return cornerRadius_; }
    QMarginsF titleInsets() const { return titleInsets_; }
    // The colour set of the current display style (none without an appearance).
    std::optional<TagColors> currentTagColors() const;
    void updateBorderWidth();

    // The placeholder "tag" of a row without tags, translated once per process.
    static QString defaultPlaceholder();

    // ---- editing ----
    // Focuses the editor with the insertion point at the start, unless it
    // is editing already; nothing without a window.
    void startTextEditingIfNeeded();

    // ---- conditional display ----
    using VLIConditionalVisibility::setConditionalDisplayStyle;
    qint64 conditionalDisplayStyle() const override { return VLIConditionalVisibility::conditionalDisplayStyle(); }
    void setConditionalDisplayStyle(unsigned style, bool animated) override;

    // ---- size ----
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the text's baseline lies below the editor's top at its current height.
    double firstBaselineOffsetFromTop() const;

    // VLICompletionTextFieldDelegate (the editor is its own).
    void completionTextFieldDidSelectMatchValue(VLICompletionTextField*, const QVariant& value) override;
    VLMXMLDataStore* completionTextFieldDataStore(VLICompletionTextField*) override;
    // VLIThemedAppearanceClient.
    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // True when the command was the editor's own.
    bool handleEditorCommand(const QString& command, const QKeyEvent* event);
    void updateColors(unsigned style);
    void updateTitleInsets(bool editingNow);
    void editingDidEnd();
    void notifySizeChange();

    TagEditorViewDelegate* tagEditorDelegate_ = nullptr;
    std::optional<TagAppearance> tagAppearance_;
    bool forceHideBorder_ = false;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
    QColor borderColor_;
    std::optional<QColor> background_;
    QMarginsF titleInsets_;
};

} // namespace velloc
