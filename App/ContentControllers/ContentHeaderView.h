#pragma once
// The themed strip above a content pane: the header background and a bottom
// border line, both in the current theme's colours, recoloured whenever the
// theme changes. installContentHeaderBackgroundBox puts the same background
// behind any header view (the review bar, the forecast bar).

#include "App/Theme/VLIThemedAppearance.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace velloc {

// A box filled with one colour and no border, laid under its header's other
// views and kept at the header's size.
class ContentHeaderBackgroundBox : public QWidget {
    Q_OBJECT
public:
    explicit ContentHeaderBackgroundBox(QWidget* header);
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fillColor_;
};

// Puts the themed header background (contentHeaderViewBackground) behind
// every existing subview of `headerView`, covering it edge to edge, and
// answers it; the caller keeps it to recolour it when the theme changes.
ContentHeaderBackgroundBox* installContentHeaderBackgroundBox(QWidget* headerView);

class ContentHeaderView : public QWidget, public VLIThemedAppearanceClient {
    Q_OBJECT
public:
    // The border's height and its inset from each side edge.
    static constexpr int BorderHeight = 1;
    static constexpr int BorderInset = 0;

    explicit ContentHeaderView(QWidget* parent = nullptr);
    ~ContentHeaderView() override;

    QWidget* borderView() const { return borderView_; }
    ContentHeaderBackgroundBox* backgroundBox() const { return backgroundBox_; }
    QColor borderColor() const;

    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    void layoutBorder();

    QPointer<QWidget> borderView_;
    QPointer<ContentHeaderBackgroundBox> backgroundBox_;
};

} // namespace velloc
