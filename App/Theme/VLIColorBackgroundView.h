#pragma once
// A view that paints its whole bounds with the colour background it owns.

#include "App/Theme/VLIColorBackground.h"

#include <QWidget>

namespace velloc {

class VLIColorBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit VLIColorBackgroundView(QWidget* parent = nullptr);
    ~VLIColorBackgroundView() override;

    VLIColorBackground& colorBackground() { return colorBackground_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VLIColorBackground colorBackground_;
};

} // namespace velloc
