#pragma once
// An image well: shows an image and takes a pasted one ("paste:" through the
// responder chain) into the value it is bound to. Apple icon data ("com.apple.icns",
// when Qt can read it), PNG and TIFF are read, in that order; the smallest,
// low-colour images of an icon file are dropped. Without a value binding there
// is nowhere to put a pasted image, so Paste is disabled (and a paste sent
// anyway beeps), never silently lost.

#include "PlatformUI/Responder.h"

#include <QImage>
#include <QLabel>
#include <functional>

namespace velloc {

inline const QString PasteboardTypeAppleIcon = QStringLiteral("com.apple.icns");

class VLIImageView : public QLabel, public platform::Responder {
    Q_OBJECT
public:
    explicit VLIImageView(QWidget* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);

    // Where a pasted image goes (the bound object's value); none: unbound.
    using ValueBinding = std::function<void(const QImage&)>;
    void setValueBinding(ValueBinding binding) { binding_ = std::move(binding); }
    bool hasValueBinding() const { return bool(binding_); }

    // The image on the general pasteboard, if one can be read.
    static QImage pasteboardImage();

    bool acceptsFirstResponder() const override { return true; }
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;
    QString responderName() const override { return QStringLiteral("VLIImageView"); }

private:
    void paste();

    QImage image_;
    ValueBinding binding_;
};

} // namespace velloc
