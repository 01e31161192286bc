#pragma once
// The row view of every outline of the application: draws the row's
// selection as a rounded shape (a run of adjacent selected rows is one shape,
// rounded only at its ends), an outlined shape while a field of the row edits,
// keeps the disclosure button where the outline puts it, supplies the
// disclosure images (subclasses: VLIContentTableRowView), owns the cache of
// tinted images, and can freeze its look in a snapshot while its object is
// being deleted.
//
// Tinted images come from VLITintedImageCache.

#include "App/ContentTableView/VLIOutlineViewInterfaces.h"
#include "App/ContentTableView/VLITintedImageCache.h"
#include "App/ContentTableView/VLIOutlineViewDisclosureButton.h"
#include "App/Theme/VLIThemedAppearance.h"
#include "PlatformUI/OutlineView.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <functional>

class QPainterPath;

namespace platform {
class KeyValueObservable;
}

namespace velloc {

class VLIOutlineView;

// Corners of a rounded rectangle, in a row's coordinates (the previous row is above).
enum VLIRoundedCorner : unsigned {
    VLIRoundedCornerTopLeft = 1u << 0,
    VLIRoundedCornerTopRight = 1u << 1,
    VLIRoundedCornerBottomLeft = 1u << 2,
    VLIRoundedCornerBottomRight = 1u << 3,
    VLIRoundedCornersTop = VLIRoundedCornerTopLeft | VLIRoundedCornerTopRight,
    VLIRoundedCornersBottom = VLIRoundedCornerBottomLeft | VLIRoundedCornerBottomRight,
    VLIRoundedCornersAll = VLIRoundedCornersTop | VLIRoundedCornersBottom,
};
// Appends a rectangle whose masked corners are rounded with `radius`.
void VLIAppendRectWithRoundedCornerMask(QPainterPath& path, const QRectF& rect, double radius, unsigned cornerMask);

class VLITableRowView : public platform::TableRowView, public VLIThemedAppearanceClient {
    Q_OBJECT
public:
    explicit VLITableRowView(QWidget* parent = nullptr);
    ~VLITableRowView() override;

    // ---- class values (subclasses change them) ----
    virtual QColor primarySelectionColor() const;
    // Unfocused: a neutral grey a little way from the pane's background
    // towards the text, fainter than the focused colour, so the pane that
    // has the keyboard is the one whose selection stands out.
    virtual QColor secondarySelectionColor() const;
    // The theme key of the background the rows stand on.
    virtual QString selectionBackgroundThemeKey() const { return QStringLiteral("ContentBackgroundColor"); }
    virtual double selectionCornerRadius() const;
    virtual double extraLeftPadding() const { return 0; }
    virtual double extraLeftSelectionPadding() const { return 0; }

    // The images of the disclosure button for a row's object; subclasses
    // must answer (the base stops the program).
    virtual QImage disclosureImageForModelObject(platform::KeyValueObservable* object, int expansionState,
                                                 bool collapsible);
    // Tinting (the shared cache).
    static QImage imageByTintingImage(const QImage& image, const std::function<QColor()>& color,
                                      const QString& colorName, bool shouldRecacheOnThemeChanges);
    static QImage imageByTintingImage(const QImage& image, const QColor& customTintColor);

    // The owning controller's appearance variant.
    QString appearanceVariant() const { return appearanceVariant_; }
    void setAppearanceVariant(const QString& variant);
    bool isLastRowView() const { return lastRowView_; }
    void setLastRowView(bool last) { lastRowView_ = last; }
    // While a cell of the row makes a drag image.
    bool shouldDrawForDragging() const { return shouldDrawForDragging_; }
    void setShouldDrawForDragging(bool draw) { shouldDrawForDragging_ = draw; }

    // The application outline the row is in (none while it is queued).
    VLIOutlineViewHost* enclosingOutlineHost() const;
    VLIOutlineView* enclosingOutlineView() const;
    // The row's disclosure button: its stand-alone button when it has one,
    // else its first child that is a VLIOutlineViewDisclosureButton with the
    // disclosure-button identifier.
    VLIOutlineViewDisclosureButton* outlineDisclosureButton() const;
    // The stand-alone button of a row that cannot expand (the row does not own it).
    VLIOutlineViewDisclosureButton* fakeDisclosureButton() const { return fakeDisclosureButton_; }
    void setFakeDisclosureButton(VLIOutlineViewDisclosureButton* button) { fakeDisclosureButton_ = button; }

    // Primary while the row is in, or holds, the focus of the active window.
    QColor selectionColor() const override;
    bool shouldDrawSelectionUsingPrimarySelectionColor() const;
    // Whether a text field or text editor inside the row has the focus.
    bool isEditingInRow() const;
    // Corners of the regular selection: the two toward the previous row unless
    // it is selected, the two toward the next row unless it is selected.
    unsigned selectionCornerMask() const;
    // The fill of the editing selection: the content background blended 10%
    // toward the selection colour over it.
    virtual QColor editingFillBackgroundColor() const;
    // The cell began or ended editing (a hook).
    virtual void tableCellViewDidUpdateEditingStatus();

    // ---- snapshot ----
    QWidget* snapshotView() const { return snapshotView_; }
    bool isInstallingSnapshotView() const { return installingSnapshot_; }
    void installSnapshotView();
    void removeSnapshotView();

    void setSelected(bool selected) override;
    void setPreviousRowSelected(bool selected) override;
    void setNextRowSelected(bool selected) override;
    void prepareForReuse() override;

    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;

    // "<class:address -- cell>".
    QString debugDescription() const;

protected:
    void drawSelection(QPainter& painter, const QRect& rect) override;
    void drawRegularSelection(QPainter& painter, const QRect& rect);
    void drawEditingSelection(QPainter& painter, const QRect& rect);
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeDisclosureButton();

    QString appearanceVariant_;
    bool lastRowView_ = false;
    bool shouldDrawForDragging_ = false;
    bool installingSnapshot_ = false;
    QPointer<QWidget> snapshotView_;
    QPointer<VLIOutlineViewDisclosureButton> fakeDisclosureButton_;
};

// The frozen picture of a row's visible part.
class VLITableRowSnapshotView : public QLabel {
    Q_OBJECT
public:
    // None when the row has nothing visible.
    static VLITableRowSnapshotView* snapshotViewForRowView(VLITableRowView* rowView);

private:
    explicit VLITableRowSnapshotView(QWidget* parent = nullptr);
};

} // namespace velloc
