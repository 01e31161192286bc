#pragma once
// Editing in place: which view of a row's cell a request to edit puts the
// keyboard focus in, and where the insertion point goes (the title field, the
// field of a model key, one given view, a view at a point, or the field
// nearest the caret's column when editing moves from row to row), and the
// captured editing state of a row (VLISelection) that survives rearranging.
//
// Main thread only.

#include "BKDataTypes/BKSelection.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class BKTreeNode;

namespace velloc {

class TableCellView;
class VLIOutlineView;

// As a field key, the row's inline note view instead of a detail field.
inline const QString VLISelectionNoteTextViewFieldKey = QStringLiteral("VLISelectionNoteTextViewFieldKey");

// The editing state of one row: its node, the key of the edited field (the
// note key, or none for a row selected but not edited) and the selected text.
class VLISelection : public BKSelection {
public:
    VLISelection() = default;
    VLISelection(BKTreeNode* node, const QString& fieldKey, BKTextRange range = {});
    explicit VLISelection(const QString& fieldKey);
    // None when the column slot holds no string.
    QString fieldKey() const;
    // Field keys are strings; a selection of another kind of outline does not apply.
    bool hasValidColumn() const { return validateClassOfColumn<QString>(); }
};

// Text selection granularity when editing starts at a point.
enum class VLITextGranularity : unsigned { Character = 0, Word = 1, Paragraph = 2 };

class VLIEditingViewChooser {
public:
    virtual ~VLIEditingViewChooser() = default;

    static std::shared_ptr<VLIEditingViewChooser> editingViewChooserForTitleField();
    static std::shared_ptr<VLIEditingViewChooser> editingViewChooserWithFieldKey(const QString& key);
    static std::shared_ptr<VLIEditingViewChooser> editingViewChooserWithEditingView(QWidget* view);
    // A point in the outline's coordinates (its viewport's).
    static std::shared_ptr<VLIEditingViewChooser> editingViewChooserWithEditingView(
        QWidget* view, QPoint outlineViewPoint, VLITextGranularity granularity = VLITextGranularity::Character);
    // directionStep is negative when moving up.
    static std::shared_ptr<VLIEditingViewChooser> editingViewChooserWithOutlineViewXEntrancePosition(
        double x, double directionStep, const QString& preferredFieldKey);

    virtual bool isTitleFieldViewChooser() const { return false; }
    virtual bool isFieldKeyViewChooser() const { return false; }
    virtual bool wantsDeferredStartEditing() const { return false; }
    virtual void didDeferStartEditing() {}
    virtual bool isAlreadyEditingChosenViewInTableCellView(TableCellView* cell) const = 0;
    // True when the chosen view took the keyboard focus.
    virtual bool startEditingInOutlineView(VLIOutlineView* outlineView, TableCellView* cell) = 0;

    // Focuses `view` and, for the title field and the note, places the
    // insertion point at the point (outline coordinates) widened by granularity.
    static bool startEditing(VLIOutlineView* outlineView, TableCellView* cell, QWidget* view, QPoint outlineViewPoint,
                             VLITextGranularity granularity);
    // Whether `view` is, or contains, the focused widget.
    static bool isOrContainsFocus(const QWidget* view);
};

class VLITitleEditingViewChooser : public VLIEditingViewChooser {
public:
    bool isTitleFieldViewChooser() const override { return true; }
    bool isAlreadyEditingChosenViewInTableCellView(TableCellView*) const override { return false; }
    bool startEditingInOutlineView(VLIOutlineView* outlineView, TableCellView* cell) override;
};

class VLIFieldKeyEditingViewChooser : public VLIEditingViewChooser {
public:
    explicit VLIFieldKeyEditingViewChooser(QString key) : fieldKey_(std::move(key)) {}
    const QString& fieldKey() const { return fieldKey_; }
    bool isFieldKeyViewChooser() const override { return true; }
    bool isAlreadyEditingChosenViewInTableCellView(TableCellView* cell) const override;
    bool startEditingInOutlineView(VLIOutlineView* outlineView, TableCellView* cell) override;

private:
    QWidget* editingViewInCell(TableCellView* cell) const;
    QString fieldKey_;
};

class VLISingleViewEditingViewChooser : public VLIEditingViewChooser {
public:
    explicit VLISingleViewEditingViewChooser(QWidget* view) : editingView_(view) {}
    QWidget* editingView() const { return editingView_; }
    bool isAlreadyEditingChosenViewInTableCellView(TableCellView* cell) const override;
    bool startEditingInOutlineView(VLIOutlineView* outlineView, TableCellView* cell) override;

private:
    QPointer<QWidget> editingView_;
};

class VLIPointInViewEditingViewChooser : public VLIEditingViewChooser {
public:
    VLIPointInViewEditingViewChooser(QWidget* view, QPoint point, VLITextGranularity granularity)
        : editingView_(view), outlineViewPoint_(point), granularity_(granularity)
    {
    }
    QWidget* editingView() const { return editingView_; }
    QPoint outlineViewPoint() const { return outlineViewPoint_; }
    VLITextGranularity granularity() const { return granularity_; }
    bool isAlreadyEditingChosenViewInTableCellView(TableCellView*) const override { return false; }
    bool startEditingInOutlineView(VLIOutlineView* outlineView, TableCellView* cell) override;

private:
    QPointer<QWidget> editingView_;
    QPoint outlineViewPoint_;
    VLITextGranularity granularity_;
};

class VLIVerticalMovementDeferredEditingViewChooser : public VLIEditingViewChooser {
public:
    VLIVerticalMovementDeferredEditingViewChooser(double x, double step, QString preferredFieldKey)
        : xEntrancePosition_(x), directionStep_(step), preferredFieldKey_(std::move(preferredFieldKey))
    {
    }
    double xEntrancePosition() const { return xEntrancePosition_; }
    double directionStep() const { return directionStep_; }
    const QString& preferredFieldKey() const { return preferredFieldKey_; }
    bool hasDeferredStartEditing() const { return hasDeferredStartEditing_; }
    bool wantsDeferredStartEditing() const override { return !hasDeferredStartEditing_; }
    void didDeferStartEditing() override { hasDeferredStartEditing_ = true; }
    bool isAlreadyEditingChosenViewInTableCellView(TableCellView*) const override { return false; }
    bool startEditingInOutlineView(VLIOutlineView* outlineView, TableCellView* cell) override;

private:
    double xEntrancePosition_;
    double directionStep_;
    QString preferredFieldKey_;
    bool hasDeferredStartEditing_ = false;
};

} // namespace velloc
