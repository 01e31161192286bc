#pragma once
// A view that fills itself with one colour: its backgroundColor, or, with a
// theme key, the themed appearance's colour at that key path, taken again at
// every theme change. Opaque exactly when its colour is.

#include "App/Theme/VLIThemedAppearance.h"

#include <QColor>
#include <QWidget>

namespace velloc {

class BackgroundColorView : public QWidget, public VLIThemedAppearanceClient {
    Q_OBJECT
public:
    explicit BackgroundColorView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    // A key path into the themed appearance's colours; while it is set the
    // view is a client of the themed appearance and takes its colour from it.
    QString backgroundColorThemeKey() const { return backgroundColorThemeKey_; }
    void setBackgroundColorThemeKey(const QString& key);
    bool isOpaque() const { return backgroundColor_.alpha() == 255; }

    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takeThemeColor();

    QColor backgroundColor_ = Qt::transparent;
    QString backgroundColorThemeKey_;
};

} // namespace velloc
