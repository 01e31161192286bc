/*
 * Shows a placeholder with an image, a title and a note in an empty content area. The delegate
 * supplies the data: setDelegate leads to updateFromDelegateData, which fills the labels, applies
 * fonts and colours, lays the placeholder out in its container and posts a notification. Theme and
 * font changes come in through the two client registrations and reuse the stored image without
 * asking the delegate. An event filter owned by the placeholder follows the container's size and
 * the moment the placeholder is shown. The widgets are held by guarded pointers, since a container
 * that is destroyed takes the placeholder with it.
 */
#include "App/ContentControllers/VLINoContentInfo.h"

#include "App/ContentTableView/VLITableRowView.h"
#include "App/Theme/VLIFontRegistry.h"
#include "Platform/NotificationCenter.h"
#include "PlatformUI/Window.h"
#include "TesselBase/TBAssertions.h"
#include "VellocUI/VLUIColor.h"

#include <QEvent>
#include <QVBoxLayout>

namespace velloc {

namespace {
// The image is shown at most this large (logical pixels), keeping its proportions.
constexpr int ImageSide = 96;
} // namespace

// Keeps the placeholder centred while its container resizes.
class VLINoContentInfo::Placer final : public QObject {
public:
    Placer(VLINoContentInfo* info, QObject* parent) : QObject(parent), info_(info) {}
    // One filter watches two widgets: the placeholder for Show, the container for size changes. It
    // only listens; the base's answer lets the event go on to its widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == info_->view_) {
            // Shown in a window at last: the window hears what it shows.
            if (event->type() == QEvent::Show)
                info_->postDidUpdate();
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            // A LayoutRequest matters as much as a resize: text that wraps to more lines changes
            // the placeholder's height while the container keeps its size.
            info_->layoutInContainer();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A plain pointer: the info's destructor detaches the filter from the container and deletes
    // the view, and this object with it.
    VLINoContentInfo* info_;
};

VLINoContentInfo::VLINoContentInfo()
{
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("VLINoContent"));
    // Clicks and drags pass through to the widget underneath, so the empty area still behaves like
    // the container.
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(8);
    imageView_ = new QLabel(view_);
    imageView_->setObjectName(QStringLiteral("VLINoContentImage"));
    imageView_->setAlignment(Qt::AlignCenter);
    titleField_ = new QLabel(view_);
    titleField_->setObjectName(QStringLiteral("VLINoContentTitle"));
    titleField_->setAlignment(Qt::AlignCenter);
    titleField_->setWordWrap(true);
    noteField_ = new QLabel(view_);
    noteField_->setObjectName(QStringLiteral("VLINoContentNote"));
    noteField_->setAlignment(Qt::AlignCenter);
    noteField_->setWordWrap(true);
    for (QLabel* label : {titleField_.data(), noteField_.data()})
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Given more height than it needs, the placeholder keeps its parts centred.
    layout->addStretch(1);
    layout->addWidget(imageView_);
    layout->addWidget(titleField_);
    layout->addWidget(noteField_);
    layout->addStretch(1);
    placer_ = new Placer(this, view_);
    view_->installEventFilter(placer_);

    // Registered once the labels exist, because both callbacks end in updateTheme, which uses
    // them.
    VLIThemedAppearance::addThemedAppearanceClient(this);
    VLIFontRegistry::addFontRegistryClient(this);
    updateTheme();
}

VLINoContentInfo::~VLINoContentInfo()
{
    // Deregistered first, so that no theme or font change reaches an object that is being taken
    // apart.
    VLIThemedAppearance::removeThemedAppearanceClient(this);
    VLIFontRegistry::removeFontRegistryClient(this);
    if (container_ && placer_)
        container_->removeEventFilter(placer_);
    // A delegate that already refers to another info object keeps that reference.
    if (delegate_ && delegate_->noContentInfo() == this)
        delegate_->setNoContentInfo(nullptr);
    // A placed view belongs to its container, which may still show it: take it away.
    delete view_.data();
}

void VLINoContentInfo::setDelegate(VLINoContentInfoDelegate* delegate)
{
    // The old delegate lets go before the new one is told. Setting the same delegate again skips
    // this step and just refreshes.
    if (delegate_ && delegate_ != delegate && delegate_->noContentInfo() == this)
        delegate_->setNoContentInfo(nullptr);
    delegate_ = delegate;
    if (delegate_)
        delegate_->setNoContentInfo(this);
    // With a null delegate this returns at once, so the last texts and image stay in place.
    updateFromDelegateData();
}

void VLINoContentInfo::updateFromDelegateData()
{
    if (!delegate_ || !view_)
        return;
    // Stored before updateTheme runs, as that tints and scales image_.
    image_ = delegate_->noContentImage();
    titleField_->setText(delegate_->noContentTitle());
    noteField_->setText(delegate_->noContentNote());
    // A hidden label takes no room in the layout, so an empty title or note leaves no gap.
    titleField_->setVisible(!titleField_->text().isEmpty());
    noteField_->setVisible(!noteField_->text().isEmpty());
    updateTheme();
    layoutInContainer();
    postDidUpdate();
}

void VLINoContentInfo::postDidUpdate()
{
    // Reached after an update and from the Show event. An update made while hidden posts nothing;
    // the later Show makes up for it.
    platform::Window* window = view_ && delegate_ ? platform::Window::windowForWidget(view_) : nullptr;
    if (!window || !view_->parentWidget() || !view_->isVisible())
        return;
    platform::NotificationCenter::defaultCenter().postNotification(
        VLINoContentInfoDidUpdate, static_cast<QWidget*>(window),
        {{VLINoContentInfoIsFailedSearchKey, delegate_->noContentIsForFailedSearch()}});
}

void VLINoContentInfo::updateTheme()
{
    if (!view_)
        return;
    if (VLIFontRegistry* registry = VLIFontRegistry::sharedFontRegistry()) {
        titleField_->setFont(registry->noContentTitleFont());
        noteField_->setFont(registry->noContentNoteFont());
    }
    const QColor color = VLUIColor::OutlineEmptyContentTextPlatformColor();
    for (QLabel* label : {titleField_.data(), noteField_.data()}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        label->setPalette(palette);
    }
    if (image_.isNull()) {
        imageView_->clear();
        imageView_->setVisible(false);
        return;
    }
    // The theme has no colour of its own for the icon: it takes the text's.
    const QImage tinted = VLITableRowView::imageByTintingImage(image_, color);
    // Scaled in device pixels: at ratio 2 the box is 192 by 192, so a 400 by 200 image becomes 192
    // by 96 and shows as 96 by 48. Smaller images are enlarged to the box too.
    const qreal ratio = view_->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(tinted.scaled(QSize(ImageSide, ImageSide) * ratio, Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    imageView_->setPixmap(pixmap);
    imageView_->setVisible(true);
}

void VLINoContentInfo::themedAppearanceDidChange(VLIThemedAppearance*) { updateTheme(); }

void VLINoContentInfo::fontRegistryDidChange(VLIFontRegistry*)
{
    // New fonts change the text's height, so the geometry is worked out again; a change of colours
    // alone does not need that.
    updateTheme();
    layoutInContainer();
}

void VLINoContentInfo::addConstraintsFor(QWidget* view)
{
    if (!view || !view_) {
        TB_NOTREACHED(QStringLiteral("the no-content view needs a view to be placed in"));
        return;
    }
    // Otherwise the former container's resizes would go on reaching the placer.
    if (container_ && container_ != view && placer_)
        container_->removeEventFilter(placer_);
    container_ = view;
    if (view_->parentWidget() != view)
        view_->setParent(view);
    view->installEventFilter(placer_);
    layoutInContainer();
    // setParent hides a widget, so it has to be shown again. Doing it after the layout avoids a
    // glimpse of the old geometry.
    view_->show();
}

QRect VLINoContentInfo::placeholderGeometryForContainerSize(const QSize& size) const
{
    if (!view_)
        return {};
    const int width = size.width();
    // Wrapped labels get taller as the width shrinks, so the height is asked for at the
    // container's width. In a container 300 high, a height of 100 gives y = 100; in one 60 high, y
    // = -20, cut equally at both ends.
    const int height = view_->hasHeightForWidth() ? view_->heightForWidth(width) : view_->sizeHint().height();
    return QRect(0, (size.height() - height) / 2, width, height);
}

void VLINoContentInfo::layoutInContainer()
{
    // The parent is checked too, since other code may have moved the view out of the container.
    if (!container_ || !view_ || view_->parentWidget() != container_)
        return;
    view_->setGeometry(placeholderGeometryForContainerSize(container_->size()));
}

} // namespace velloc
