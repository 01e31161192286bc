#pragma once
// The icon beside a labelled field (a date field's calendar, a repeat's
// arrows): a template image drawn in the colour of the field's display style
// and date status, over the field's highlight when there is one. The tinted
// images are shared by every icon with the same image, style and status until
// the appearance changes.

#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "Platform/ObservationToken.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <memory>

namespace velloc {

class VLILabeledFieldIconImageView : public QWidget, public VLIConditionalVisibility {
    Q_OBJECT
public:
    explicit VLILabeledFieldIconImageView(QWidget* parent = nullptr);
    ~VLILabeledFieldIconImageView() override;

    // A template image: only its alpha counts, the colour comes from the style.
    // The name identifies the image among the shared tinted ones (an empty
    // name: the image's own key).
    const QImage& templateImage() const { return templateImage_; }
    const QString& templateImageName() const { return templateImageName_; }
    void setTemplateImage(const QImage& image, const QString& name = {});

    using VLIConditionalVisibility::setConditionalDisplayStyle;
    // The animated flag has no visible effect on an icon.
    void setConditionalDisplayStyle(unsigned style, bool animated) override;
    unsigned conditionalDisplayDateStatus() const { return dateStatus_; }
    void setConditionalDisplayDateStatus(unsigned dateStatus);

    // What the view shows now.
    const QImage& tintedImage() const { return tintedImage_; }
    QColor highlightColor() const { return highlightColor_; }

    // Driven by the view's owner.
    const std::shared_ptr<ReactiveBooleanVariable>& isMouseOverView() const { return isMouseOverView_; }
    const std::shared_ptr<ReactiveBooleanVariable>& isPressing() const { return isPressing_; }

    // The template image's size plus the highlight padding on every side; none without an image.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The highlight's corner radius and padding, read once per process.
    static double highlightCornerRadius();
    static double highlightPadding();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateDrawingState(unsigned style, unsigned dateStatus);
    QString imageKey() const;

    QImage tintedImage_;
    QColor highlightColor_;
    QImage templateImage_;
    QString templateImageName_;
    unsigned dateStatus_ = VLIConditionalDisplayDateStatusNone;
    std::shared_ptr<ReactiveBooleanVariable> isMouseOverView_;
    std::shared_ptr<ReactiveBooleanVariable> isPressing_;
    platform::ObservationToken appearanceObservation_;
};

} // namespace velloc
