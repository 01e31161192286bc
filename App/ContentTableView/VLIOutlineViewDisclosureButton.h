#pragma once
// The disclosure button of every outline of the application, made by
// VLIOutlineView in place of the platform's own and as the stand-alone
// ("fake") button of rows that cannot expand.
//
// Its cell holds the two images (collapsed, expanded; checked = expanded),
// an optional tint and whether the state shows by opacity; the cell is a
// plain value, so a copy carries all four. The button adds a tint from a key
// path of the themed appearance (followed across theme changes), a way to
// keep it hidden whatever the outline asks, and a press that becomes a row
// drag once the pointer moves more than DragHysteresis away with the button
// held (the press then goes to the outline, which starts the drag), and a
// toggle when released within it. It never takes the keyboard focus.

#include "App/Theme/VLIThemedAppearance.h"

#include <QAbstractButton>
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QString>

class QPainter;

namespace velloc {

class VLIOutlineViewDisclosureButtonCell {
public:
    const QImage& collapsedImage() const { return collapsedImage_; }
    const QImage& expandedImage() const { return expandedImage_; }
    const QColor& tintColor() const { return tintColor_; }
    bool showsStateByAlpha() const { return showsStateByAlpha_; }
    // Each setter refreshes the image when the value is new.
    void setCollapsedImage(const QImage& image);
    void setExpandedImage(const QImage& image);
    void setTintColor(const QColor& color);
    void setShowsStateByAlpha(bool shows);
    // The state: 0 collapsed, anything else expanded.
    int state() const { return state_; }
    void setState(int state);

    // The image shown now: the image of the state, tinted when a tint is set.
    const QImage& image() const { return image_; }
    // The opacity the image is drawn with: 0.6 pressed and 0.4 otherwise while
    // the state shows by opacity; else 1.0.
    double opacity(bool highlighted) const;
    // Draws the image centred in `frame` (scaled down to fit). Pressed
    // without showing state by opacity, only the image's own pixels darken.
    void drawInteriorWithFrame(QPainter& painter, const QRect& frame, bool highlighted) const;
    // The image darkened by half a black where it has pixels.
    static QImage darkenedImage(const QImage& image);

private:
    void refreshImage();

    QImage collapsedImage_;
    QImage expandedImage_;
    QColor tintColor_;
    bool showsStateByAlpha_ = false;
    int state_ = 0;
    QImage image_;
};

class VLIOutlineViewDisclosureButton : public QAbstractButton, public VLIThemedAppearanceClient {
    Q_OBJECT
public:
    // Moving farther than this (pixels) with the button held drags the row.
    static constexpr double DragHysteresis = 10.0;

    explicit VLIOutlineViewDisclosureButton(QWidget* parent = nullptr);
    ~VLIOutlineViewDisclosureButton() override;

    QString identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }

    const VLIOutlineViewDisclosureButtonCell& cell() const { return cell_; }
    QImage collapsedImage() const { return cell_.collapsedImage(); }
    void setCollapsedImage(const QImage& image);
    QImage expandedImage() const { return cell_.expandedImage(); }
    void setExpandedImage(const QImage& image);
    bool showsStateByAlpha() const { return cell_.showsStateByAlpha(); }
    void setShowsStateByAlpha(bool shows);
    QColor tintColor() const { return cell_.tintColor(); }

    // A key path of the themed appearance's colours; empty: no tint. The
    // button follows theme changes while it has one.
    QString tintColorThemeKey() const { return tintColorThemeKey_; }
    void setTintColorThemeKey(const QString& key);

    // While forceHidden, setVisible(true) keeps the button hidden. Setting it
    // hides at once; clearing it shows nothing (the next setVisible decides).
    bool isForceHidden() const { return forceHidden_; }
    void setForceHidden(bool forceHidden);
    void setVisible(bool visible) override;

    // Both images cleared; the row sets them again.
    void prepareForReuse();

    QSize sizeHint() const override;

    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;

signals:
    // The press turned into a drag (after the press was handed to the outline).
    void dragStarted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refreshTint();
    void syncState();
    void forwardToOutline(QMouseEvent* event, QEvent::Type type);

    QString identifier_;
    VLIOutlineViewDisclosureButtonCell cell_;
    QString tintColorThemeKey_;
    bool forceHidden_ = false;
    bool tracking_ = false;
    bool dragging_ = false;
    QPoint pressPosition_;
};

} // namespace velloc
