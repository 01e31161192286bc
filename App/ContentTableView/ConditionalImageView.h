#pragma once
// An image that takes part in conditional display: the tag icon of a row
// whose tag field is empty. It paints its image centred, scaled down to fit
// and never up, with the opacity of its display style; a template image is
// tinted with the palette's text colour when painted, so it follows light
// and dark. Nothing else.
//
// GUI thread only.

#include "App/ContentTableView/VLIConditionalVisibility.h"

#include <QImage>
#include <QWidget>

namespace velloc {

class ConditionalImageView : public QWidget, public VLIConditionalVisibility {
    Q_OBJECT
public:
    explicit ConditionalImageView(QWidget* parent = nullptr);
    ~ConditionalImageView() override;

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    // A template image is drawn in the text colour (its alpha is the shape).
    bool isTemplate() const { return template_; }
    void setTemplate(bool isTemplate);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    bool template_ = true;
};

} // namespace velloc
