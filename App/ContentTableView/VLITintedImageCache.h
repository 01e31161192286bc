#pragma once
// The cache of tinted images the outlines' disclosure buttons and row views
// draw with. Entries are keyed by the source image's identity
// (QImage::cacheKey, which changes whenever an image's pixels do) and the
// colour's name, in a cache bounded by size; a source image is never changed.
// Entries asked to follow the theme are dropped when it changes, so they are
// made again in the new colours.

#include "Platform/ObservationToken.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <functional>
#include <utility>

namespace velloc {

// The bounded cache of tinted images (process-wide, GUI thread).
class VLITintedImageCache {
public:
    // Cost is counted in KiB of image data.
    static constexpr int DefaultMaximumCost = 4096;
    static VLITintedImageCache& shared();

    // The image in `color` where it has pixels (its alpha kept), cached under
    // the image's identity and `colorName`. With followsTheme, the entry is
    // dropped when the themed appearance changes, and the next call asks
    // `color` again.
    QImage tintedImage(const QImage& image, const std::function<QColor()>& color, const QString& colorName,
                       bool followsTheme);
    // A copy of `image` in `color` (not cached).
    static QImage tint(const QImage& image, const QColor& color);
    // `image` at `ratio` device pixels a point, resampled once and cached
    // under its identity; the image itself when it already is.
    QImage imageForDevicePixelRatio(const QImage& image, double ratio);

    int count() const { return cache_.count(); }
    qsizetype totalCost() const { return cache_.totalCost(); }
    qsizetype maximumCost() const { return cache_.maxCost(); }
    void setMaximumCost(qsizetype cost) { cache_.setMaxCost(cost); }
    void clear();

private:
    struct Key {
        qint64 imageKey;
        QString colorName;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.imageKey, key.colorName); }

    VLITintedImageCache();
    QCache<Key, QImage> cache_;
    // Resampled images, under the source's identity and the ratio in hundredths.
    QCache<std::pair<qint64, int>, QImage> scaled_;
    QSet<Key> followingTheme_;
    platform::ObservationToken themeToken_;
};

} // namespace velloc
