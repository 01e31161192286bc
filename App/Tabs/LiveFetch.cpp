/*
 * Extends the model's fetch with a name and an image for key lookups and debug output. The two
 * free functions accept a plain VLMLiveFetch too, telling the kinds apart by dynamic type.
 */
#include "App/Tabs/LiveFetch.h"

namespace velloc {

QVariantMap LiveFetch::debugDictionary() const
{
    QVariantMap dictionary = VLMLiveFetch::debugDictionary();
    // Tests null, not empty: a name set to "" is still listed.
    if (!name_.isNull())
        dictionary.insert(QStringLiteral("_name"), name_);
    if (!image_.isNull())
        dictionary.insert(QStringLiteral("_image"), image_);
    return dictionary;
}

QVariant LiveFetch::valueForKey(const QString& key) const
{
    if (key == LiveFetchNameKey)
        return name_;
    if (key == LiveFetchImageKey)
        return image_.isNull() ? QVariant() : QVariant(image_);
    return VLMLiveFetch::valueForKey(key);
}

QString liveFetchDisplayName(const VLMLiveFetch* fetch)
{
    if (!fetch)
        return {};
    // An empty name counts as none here and falls through to the localized name.
    if (const auto* own = dynamic_cast<const LiveFetch*>(fetch); own && !own->name().isEmpty())
        return own->name();
    return fetch->localizedName();
}

QIcon liveFetchImage(const VLMLiveFetch* fetch)
{
    if (const auto* own = dynamic_cast<const LiveFetch*>(fetch))
        return own->image();
    return {};
}

} // namespace velloc
