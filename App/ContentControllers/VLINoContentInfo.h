#pragma once
// The placeholder an empty content outline shows: the perspective's image, a
// title and a note. VLINoContentInfo owns the placeholder's widgets, fills
// them from its delegate (the content view controller), keeps their fonts
// and colours in step with the theme and the interface fonts, keeps the
// placeholder centred vertically across the view it is placed in, and posts
// VLINoContentInfoDidUpdate (object: the window; "isFailedSearchKey": whether
// the empty content is a search that found nothing) after each update while
// the placeholder is shown in a window, and when it comes to be shown.
//
// The content outline controller makes and owns one when its outline needs
// the placeholder and places it (addConstraintsFor). The delegate holds a
// plain reference (setNoContentInfo): an info object that goes clears its
// delegate's reference, and a delegate that goes clears the info's delegate.
// Main thread only.

#include "App/Theme/VLIFontRegistryClientRegistry.h"
#include "App/Theme/VLIThemedAppearance.h"

#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace velloc {

class VLINoContentInfo;

// Posted after an update from the delegate while the placeholder is in a
// window; the object is that window (a QWidget*, as a key-value-free pointer
// in the notification's object).
inline const QString VLINoContentInfoDidUpdate = QStringLiteral("VLINoContentInfoDidUpdate");
// The user-info key of VLINoContentInfoDidUpdate (a bool).
inline const QString VLINoContentInfoIsFailedSearchKey = QStringLiteral("isFailedSearchKey");

class VLINoContentInfoDelegate {
public:
    virtual ~VLINoContentInfoDelegate() = default;
    // None (an empty string) shows an empty title.
    virtual QString noContentTitle() const = 0;
    // A null image shows no image.
    virtual QImage noContentImage() const = 0;
    // None (an empty string) shows an empty note.
    virtual QString noContentNote() const = 0;
    // Whether the empty content is the result of a search.
    virtual bool noContentIsForFailedSearch() const = 0;
    // The delegate's reference to its info object (set by setDelegate).
    virtual VLINoContentInfo* noContentInfo() const = 0;
    virtual void setNoContentInfo(VLINoContentInfo* info) = 0;
};

class VLINoContentInfo final : public VLIFontRegistryClient, public VLIThemedAppearanceClient {
public:
    // Makes the placeholder's widgets (not yet in any view).
    VLINoContentInfo();
    ~VLINoContentInfo() override;
    VLINoContentInfo(const VLINoContentInfo&) = delete;
    VLINoContentInfo& operator=(const VLINoContentInfo&) = delete;

    // The placeholder's top widget and its parts. The top widget is owned by
    // whoever it is placed in (addConstraintsFor) or, until then, by this object.
    QWidget* view() const { return view_; }
    QLabel* imageView() const { return imageView_; }
    QLabel* titleField() const { return titleField_; }
    QLabel* noteField() const { return noteField_; }
    // The last image the delegate gave, untinted.
    const QImage& image() const { return image_; }

    VLINoContentInfoDelegate* delegate() const { return delegate_; }
    // Tells a delegate that is not none its info object (setNoContentInfo),
    // then updates from it. The delegate must outlive its registration: it
    // clears it (setDelegate(nullptr)) before it goes.
    void setDelegate(VLINoContentInfoDelegate* delegate);
    // Refills image, title and note from the delegate (nothing without one),
    // applies the theme and, while in a window, posts VLINoContentInfoDidUpdate.
    void updateFromDelegateData();
    // Fonts, colours and the tinted image again, without asking the delegate.
    void updateTheme();

    // Places the placeholder in `view` (its new parent): full width, centred
    // vertically, as tall as its content, kept so as `view` resizes.
    void addConstraintsFor(QWidget* view);

    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override;
    void fontRegistryDidChange(VLIFontRegistry* registry) override;

    // The placeholder's geometry inside a container of the given size (how
    // addConstraintsFor places it).
    QRect placeholderGeometryForContainerSize(const QSize& size) const;

private:
    class Placer;
    void layoutInContainer();
    // VLINoContentInfoDidUpdate, while the placeholder is shown in a window.
    void postDidUpdate();

    QPointer<QWidget> view_;
    QPointer<QLabel> imageView_;
    QPointer<QLabel> titleField_;
    QPointer<QLabel> noteField_;
    QPointer<QWidget> container_;
    QPointer<QObject> placer_; // a child of view_
    QImage image_;
    VLINoContentInfoDelegate* delegate_ = nullptr;
};

} // namespace velloc
