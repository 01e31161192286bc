/*
 * Reads an image from the pasteboard, shows it and hands it to the bound callback. Validation and
 * pasting use the same read, so Paste is enabled only for data that really decodes. Setting an
 * image from code changes the display alone; only a paste calls the binding.
 */
#include "App/Extensions/VLIImageView.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Pasteboard.h"

#include <QBuffer>
#include <QImageReader>

namespace velloc {

namespace {

const QString PasteAction = QStringLiteral("paste:");

// The largest image of an icon file with at least 3 bits per pixel (an icon
// file carries the same picture at several sizes and depths).
QImage bestIconImage(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "icns");
    QImage best;
    // A count of 0 or less still gets one attempt at reading.
    for (int i = 0, count = qMax(1, reader.imageCount()); i < count; ++i) {
        if (i > 0 && !reader.jumpToNextImage())
            break;
        const QImage image = reader.read();
        if (image.isNull() || image.depth() < 3)
            continue;
        // Compared by area, 512 x 512 (262144) beating 256 x 256 (65536); of equal areas the first
        // read stays.
        if (best.isNull() || image.width() * image.height() > best.width() * best.height())
            best = image;
    }
    return best;
}

} // namespace

VLIImageView::VLIImageView(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    attachToWidget(this);
    addActionHandler(PasteAction, [this](QObject*) { paste(); });
}

void VLIImageView::setImage(const QImage& image)
{
    image_ = image;
    setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

QImage VLIImageView::pasteboardImage()
{
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    // Icon data that cannot be decoded falls through to PNG and then TIFF.
    if (const QByteArray icon = pasteboard.dataForType(PasteboardTypeAppleIcon); !icon.isEmpty())
        if (QImage image = bestIconImage(icon); !image.isNull())
            return image;
    for (const QString& type : {platform::PasteboardTypePNG, platform::PasteboardTypeTIFF})
        if (const QByteArray data = pasteboard.dataForType(type); !data.isEmpty())
            if (QImage image = QImage::fromData(data); !image.isNull())
                return image;
    return {};
}

bool VLIImageView::validateUserInterfaceItem(platform::UserInterfaceItem* item)
{
    // The binding is tested first, which spares decoding the pasteboard when there is none.
    if (item->action() == PasteAction)
        return hasValueBinding() && !pasteboardImage().isNull();
    return platform::Responder::validateUserInterfaceItem(item);
}

void VLIImageView::paste()
{
    const QImage image = pasteboardImage();
    // Checked again because the pasteboard may have changed since validation, or paste may have
    // been sent without it.
    if (!hasValueBinding() || image.isNull()) {
        platform::Application::beep();
        return;
    }
    // Shown before the callback runs, so a binding that asks for image() gets the new one.
    setImage(image);
    binding_(image);
}

} // namespace velloc
