#pragma once
// The outline's vertical scroll bar. It repaints on a change of its range
// only when that changes what it draws: a row going or coming changes the
// range of a long outline every time, yet seldom moves the thumb by a pixel,
// and a scroll bar costs as much to paint as several rows.

#include <QScrollBar>

#include <optional>

namespace platform {

class OutlineViewScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit OutlineViewScroller(QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint of the bar depends on, beside its size, state and style
    // (whose changes repaint it by other ways).
    struct Look {
        QRect thumb;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    std::optional<Look> painted_;
};

} // namespace platform
