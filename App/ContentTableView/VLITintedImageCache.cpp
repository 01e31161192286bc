/*
 * Tints and resamples images, keeping the results in two caches with separate cost limits.
 * tintedImage looks for the source's identity and colour name, paints a copy through tint on a
 * miss, and notes in followingTheme_ which keys must go when the theme is about to change.
 * Resampled images carry no colour name, so a theme change leaves them alone.
 */
#include "App/ContentTableView/VLITintedImageCache.h"

#include "App/Theme/VLIThemedAppearance.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velloc {

VLITintedImageCache& VLITintedImageCache::shared()
{
    // Never destroyed: the theme's registrations outlive static destruction order.
    static VLITintedImageCache* const cache = new VLITintedImageCache;
    return *cache;
}

VLITintedImageCache::VLITintedImageCache() : cache_(DefaultMaximumCost), scaled_(DefaultMaximumCost)
{
    themeToken_ = VLIThemedAppearance::addThemedAppearanceWillChangeBlock(
        {}, [this](VLIThemedAppearance*) {
            for (const Key& key : std::as_const(followingTheme_))
                cache_.remove(key);
            followingTheme_.clear();
        });
}

void VLITintedImageCache::clear()
{
    cache_.clear();
    scaled_.clear();
    followingTheme_.clear();
}

QImage VLITintedImageCache::tint(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return {};
    // A copy: the caller's image is never changed.
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // When the format already matches, convertToFormat hands back the same shared pixels;
    // detaching gives the painter its own.
    if (tinted.cacheKey() == image.cacheKey())
        tinted.detach();
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn weighs the colour by the alpha already there, so clear pixels stay clear. The
    // rectangle is in pixels while the painter counts points, so at ratio 2 it overshoots and is
    // clipped.
    painter.fillRect(QRect(QPoint(0, 0), tinted.size()), color);
    painter.end();
    return tinted;
}

QImage VLITintedImageCache::imageForDevicePixelRatio(const QImage& image, double ratio)
{
    if (image.isNull() || ratio <= 0 || qFuzzyCompare(image.devicePixelRatio(), ratio))
        return image;
    // A ratio of 1.5 becomes 150, so ratios that round to the same hundredth share an entry.
    const std::pair<qint64, int> key{image.cacheKey(), int(std::lround(ratio * 100))};
    if (const QImage* cached = scaled_.object(key))
        return *cached;
    const QSizeF points = image.deviceIndependentSize();
    // A 32-pixel image at ratio 2 measures 16 points, so ratio 1.5 asks for 24 pixels. At least 1
    // keeps tiny images from vanishing.
    const QSize pixels(std::max(1, int(std::lround(points.width() * ratio))), std::max(1, int(std::lround(points.height() * ratio))));
    QImage scaled = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    scaled_.insert(key, new QImage(scaled), std::max<qsizetype>(1, scaled.sizeInBytes() / 1024));
    return scaled;
}

QImage VLITintedImageCache::tintedImage(const QImage& image, const std::function<QColor()>& color,
                                        const QString& colorName, bool followsTheme)
{
    if (image.isNull())
        return {};
    const Key key{image.cacheKey(), colorName};
    if (const QImage* cached = cache_.object(key))
        return *cached;
    const QImage tinted = tint(image, color ? color() : QColor());
    const qsizetype cost = std::max<qsizetype>(1, tinted.sizeInBytes() / 1024);
    // The cache owns the pointer and deletes it at once if its cost is over the limit, which is
    // why a separate copy is returned. A hit has returned earlier, so followsTheme counts only in
    // the call that makes the entry.
    if (cache_.insert(key, new QImage(tinted), cost)) {
        if (followsTheme)
            followingTheme_.insert(key);
        else
            followingTheme_.remove(key);
    }
    // Entries the cache evicted need not be followed any more.
    for (auto it = followingTheme_.begin(); it != followingTheme_.end();) {
        if (!cache_.contains(*it))
            it = followingTheme_.erase(it);
        else
            ++it;
    }
    return tinted;
}

} // namespace velloc
