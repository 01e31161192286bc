#pragma once
// A colour provider whose answers say what was asked, widgets that take part
// in conditional display, and reading back what a widget painted.

#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace velloc::test {

// Colours that encode the question: red = 10 × style (+ 5 with highlight),
// green = 10 × date status, blue = the provider's tint.
class EncodingColors : public ConditionalDisplayColors {
public:
    explicit EncodingColors(int tint = 0) : tint_(tint) {}
    QColor platformColorWithConditionalDisplayStyle(unsigned style, bool highlight, unsigned dateStatus) const override
    {
        return QColor(int(style) * 10 + (highlight ? 5 : 0), int(dateStatus) * 10, tint_);
    }
    QColor sidebarBadgePlatformColorWithDateStatus(unsigned dateStatus, bool highlight) const override
    {
        return QColor(200 + (highlight ? 5 : 0), int(dateStatus) * 10, tint_);
    }
    double opacityForConditionalDisplayStyle(unsigned style) const override { return palette_.opacityForConditionalDisplayStyle(style); }
    double conditionalAccessoryViewAnimationDuration() const override { return palette_.conditionalAccessoryViewAnimationDuration(); }
    double textFieldHighlightCornerRadius() const override { return palette_.textFieldHighlightCornerRadius(); }
    double textFieldHighlightPadding() const override { return palette_.textFieldHighlightPadding(); }

private:
    int tint_;
    PaletteConditionalDisplayColors palette_;
};

// Installs a provider for one test and puts the palette one back after it.
class ConditionalDisplayColorsTest : public ::testing::Test {
protected:
    void install(int tint = 0) { ConditionalDisplayColors::setShared(std::make_unique<EncodingColors>(tint)); }
    void TearDown() override { ConditionalDisplayColors::setShared(nullptr); }
};

// Paints itself black, at its conditional opacity.
class Swatch : public QWidget, public VLIConditionalVisibility {
public:
    explicit Swatch(QWidget* parent = nullptr) : QWidget(parent), VLIConditionalVisibility(this) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(alphaValue());
        painter.fillRect(rect(), Qt::black);
    }
};

// A metadata item: shown unless hidden regardless of the space available.
class MetadataSwatch : public Swatch, public VLIMetadataItem {
public:
    using Swatch::Swatch;
    void setMetadataItemHostView(QWidget* host) override { host_ = host; }
    bool isHiddenRegardlessOfSpaceAvailable() const override { return hiddenRegardless_; }
    void setHiddenRegardlessOfSpaceAvailable(bool hidden) override
    {
        hiddenRegardless_ = hidden;
        setHidden(hidden);
    }

private:
    QWidget* host_ = nullptr;
    bool hiddenRegardless_ = false;
};

// What the widget paints over `background`.
inline QImage rendered(QWidget* widget, QColor background = Qt::white)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace velloc::test
