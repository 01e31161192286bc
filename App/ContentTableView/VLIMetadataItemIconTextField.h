#pragma once
// One metadata item of a row (a due, planned, defer or completion date, the
// notifications, the repetition, the estimate, the project): a small icon
// followed by a one-line value field, side by side, with a rounded highlight
// behind both in the colour of the item's display style and date status
// (due soon, overdue). Row cells make one per field, put it in the row's
// metadata line or columns, bind the value field, give the icon its action,
// and drive the display style and date status through reactive sources.
//
// The project item's value field is a completion field (completionField())
// offering the projects of the row's database and "No Project"; the cell's
// edit machinery writes what it names when editing ends.
//
// The highlight goes away while the value is edited. A field narrower than
// icon plus text shows the text cut at its tail with an ellipsis; the value
// field never extends past the item's right edge.
//
// GUI thread only.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanJunction.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "App/ContentTableView/VLIMetadataItemIconImageView.h"
#include "App/ContentTableView/VLITextField.h"
#include "Platform/ObservationToken.h"
#include "VellocModel/RowSupport/VLMOutlineMetadataItem.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace velloc {

class VLICompletionTextField;

class VLIMetadataItemIconTextField : public QWidget,
                                     public VLIConditionalVisibility,
                                     public VLIMetadataItem,
                                     public VLITextFieldLayoutDelegate,
                                     public ReactiveBooleanValueSink,
                                     public VLIMetadataItemFocusChooser {
    Q_OBJECT
public:
    // The item's field; the identifier (objectName) is the item's model key.
    static VLIMetadataItemIconTextField* make(OutlineMetadataItem item, QWidget* parent = nullptr);
    static VLIMetadataItemIconTextField* makeEstimatedDurationMetadataIconTextField(QWidget* parent = nullptr);
    static VLIMetadataItemIconTextField* makeDueMetadataIconTextField(QWidget* parent = nullptr);
    static VLIMetadataItemIconTextField* makePlannedMetadataIconTextField(QWidget* parent = nullptr);
    static VLIMetadataItemIconTextField* makeDeferMetadataIconTextField(QWidget* parent = nullptr);
    static VLIMetadataItemIconTextField* makeCompletionDateMetadataIconTextField(QWidget* parent = nullptr);
    static VLIMetadataItemIconTextField* makeAlarmsMetadataIconTextField(QWidget* parent = nullptr);
    static VLIMetadataItemIconTextField* makeRepeatMetadataIconTextField(QWidget* parent = nullptr);
    static VLIMetadataItemIconTextField* makeProjectMetadataIconTextField(QWidget* parent = nullptr);
    ~VLIMetadataItemIconTextField() override;

    OutlineMetadataItem metadataItem() const { return item_; }
    VLITextField* valueField() const { return valueField_; }
    // The project item's value field, which completes projects; none for the others.
    VLICompletionTextField* completionField() const;
    VLIMetadataItemIconImageView* imageView() const { return imageView_; }
    QString identifier() const { return objectName(); }

    // Editable: the value field takes the keyboard focus; otherwise the icon does.
    void setValueFieldEditable(bool editable);
    QWidget* viewAcceptingFirstResponder() const override;

    // ---- conditional display ----
    using VLIConditionalVisibility::setConditionalDisplayStyle;
    void setConditionalDisplayStyle(unsigned style, bool animated) override;
    unsigned conditionalDisplayDateStatus() const { return dateStatus_; }
    // A source whose value is the date status (an unsigned number; anything else is none).
    void setConditionalDisplayDateStatusSource(ReactiveObjectValueSourcePtr source);
    void objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value, ReactiveSinkContext context) override;
    // The colour of the highlight shown now (invalid: none).
    QColor highlightColor() const { return highlightColor_; }
    bool isEditing() const { return editing_; }
    // How often the conditional properties were worked out (tests).
    int conditionalPropertiesUpdateCount() const { return propertiesUpdates_; }

    // ---- reactive state ----
    // The pointer is over the icon or the value field.
    std::shared_ptr<ReactiveBooleanValueSource> isMouseOverView() const { return isMouseOverAnyView_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isFieldEditing() const { return valueField_->isFieldEditing(); }
    const std::shared_ptr<ReactiveBooleanVariable>& isMetadataItemElided();
    void setIsMetadataItemElided(std::shared_ptr<ReactiveBooleanVariable> variable) { isMetadataItemElided_ = std::move(variable); }

    // ---- metadata line ----
    void setMetadataItemHostView(QWidget* hostView) override;
    QWidget* metadataItemHostView() const { return hostView_; }
    bool isHiddenRegardlessOfSpaceAvailable() const override { return hiddenRegardless_; }
    void setHiddenRegardlessOfSpaceAvailable(bool hidden) override;

    // ---- size and layout ----
    // Icon plus text, plus the highlight's padding on both sides while there is one.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void textFieldDidInvalidateIntrinsicContentSize(VLITextField* field) override;
    // Places the icon and the value field if a change of the value's size
    // left that to the fluid line filling its row (which calls this when
    // the item's frame stays).
    void layoutSubviewsIfNeeded();
    // The text the value field shows when not editing (elided to its width).
    QString displayedText() const;
    static constexpr double HighlightPadding = 4.0;
    static constexpr double HighlightCornerRadius = 4.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    VLIMetadataItemIconTextField(OutlineMetadataItem item, QWidget* parent);
    void booleanValueSourceChangedTo(ReactiveBooleanValueSource* source, bool value) override;
    void updateConditionalProperties();
    void setHighlightColor(const QColor& color);
    void layoutSubviews();
    void invalidateIntrinsicContentSize();
    void tellHostAboutVisibility();
    static unsigned dateStatusOfValue(const QVariant& value);

    OutlineMetadataItem item_;
    bool editing_ = false;
    unsigned dateStatus_ = 0;
    ReactiveObjectValueSourcePtr dateStatusSource_;
    VLITextField* valueField_ = nullptr;
    VLIMetadataItemIconImageView* imageView_ = nullptr;
    std::shared_ptr<ReactiveBooleanDisjunction> isMouseOverAnyView_;
    QPointer<QWidget> hostView_;
    bool hiddenRegardless_ = false;
    std::shared_ptr<ReactiveBooleanVariable> isMetadataItemElided_;
    QColor highlightColor_;
    bool subviewsNeedLayout_ = false;
    int propertiesUpdates_ = 0;
    platform::ObservationToken appearanceObservation_;
};

} // namespace velloc
