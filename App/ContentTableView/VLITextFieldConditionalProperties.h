#pragma once
// The colours and hidden flag of a text field in a display style and date
// status, shared by every field with the same style, status and colour
// provider: scrolling and hovering over hundreds of rows computes each
// combination once per appearance. The shared objects also keep the icons
// tinted for them (by image key). Everything is dropped when the appearance is
// about to change, so the next request computes the new colours.

#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QVariantMap>
#include <memory>

namespace velloc {

// The family of colour answers; each concrete provider has one shared instance.
class VLITextFieldConditionalPropertiesColorProvider {
public:
    virtual ~VLITextFieldConditionalPropertiesColorProvider() = default;
    // An invalid colour: none.
    virtual QColor colorForConditionalDisplay(unsigned style, bool highlight, unsigned dateStatus) const = 0;

    static const VLITextFieldConditionalPropertiesColorProvider* defaultColorProvider();
    static const VLITextFieldConditionalPropertiesColorProvider* embeddedTextFieldColorProvider();
    static const VLITextFieldConditionalPropertiesColorProvider* sidebarColorProvider();
};

// The appearance's colour of the style, status and highlight.
class VLITextFieldConditionalPropertiesDefaultColorProvider : public VLITextFieldConditionalPropertiesColorProvider {
public:
    QColor colorForConditionalDisplay(unsigned style, bool highlight, unsigned dateStatus) const override;
};

// No highlight: a field inside another control draws none of its own.
class VLITextFieldConditionalPropertiesEmbeddedTextFieldColorProvider : public VLITextFieldConditionalPropertiesColorProvider {
public:
    QColor colorForConditionalDisplay(unsigned style, bool highlight, unsigned dateStatus) const override;
};

// The sidebar rows' badges: by date status alone.
class VLITextFieldConditionalPropertiesSidebarColorProvider : public VLITextFieldConditionalPropertiesColorProvider {
public:
    QColor colorForConditionalDisplay(unsigned style, bool highlight, unsigned dateStatus) const override;
};

class VLITextFieldConditionalProperties {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Pointer = std::shared_ptr<VLITextFieldConditionalProperties>;

    // The shared object for the combination (a null provider: the default one).
    static Pointer propertiesWithDisplayStyle(unsigned style, unsigned dateStatus,
                                              const VLITextFieldConditionalPropertiesColorProvider* provider = nullptr);
    // Objects cached now (diagnostics and tests).
    static std::size_t cachedPropertiesCount();

    VLITextFieldConditionalProperties(Passkey, unsigned style, unsigned dateStatus,
                                      const VLITextFieldConditionalPropertiesColorProvider* provider);
    VLITextFieldConditionalProperties(const VLITextFieldConditionalProperties&) = delete;
    VLITextFieldConditionalProperties& operator=(const VLITextFieldConditionalProperties&) = delete;

    bool hasDisplayStyleAndDateStatus(unsigned style, unsigned dateStatus) const
    {
        return style == displayStyle_ && dateStatus == dateStatus_;
    }

    void addImage(const QImage& image, const QString& key) { images_.insert(key, image); }
    bool hasImageForKey(const QString& key) const { return images_.contains(key); }
    QImage imageForKey(const QString& key) const { return images_.value(key); }

    const VLITextFieldConditionalPropertiesColorProvider* colorProvider() const { return colorProvider_; }
    unsigned displayStyle() const { return displayStyle_; }
    unsigned dateStatus() const { return dateStatus_; }
    // "textColor", "placeholderTextColor" and "hidden" (YES exactly for style 0).
    const QVariantMap& animatedProperties() const { return animatedProperties_; }
    QColor foregroundColor() const { return foregroundColor_; }
    QColor highlightColor() const { return highlightColor_; }

private:
    QHash<QString, QImage> images_;
    const VLITextFieldConditionalPropertiesColorProvider* colorProvider_;
    unsigned displayStyle_;
    unsigned dateStatus_;
    QVariantMap animatedProperties_;
    QColor foregroundColor_;
    QColor highlightColor_;
};

} // namespace velloc
