#pragma once
// The application's live fetch: a model live fetch with a name and an image,
// which the sidebar cells show for the rows that stand for a fetch (the
// inbox and the untagged actions). Setting the name announces nothing (the
// cells read it when they are filled).
//
// The model makes its standing fetches itself (VLMMakeInboxTasksLiveFetch…),
// so those are plain VLMLiveFetch objects: liveFetchDisplayName and
// liveFetchImage answer for either kind.

#include "VellocModel/Fetching/VLMLiveFetch.h"

#include <QIcon>
#include <QStringList>

namespace velloc {

inline const QString LiveFetchNameKey = QStringLiteral("name");
inline const QString LiveFetchImageKey = QStringLiteral("image");

class LiveFetch : public VLMLiveFetch {
public:
    using VLMLiveFetch::VLMLiveFetch;

    const QString& name() const { return name_; }
    // Announces nothing (observers of "name" hear no change).
    void setName(const QString& name) { name_ = name; }
    const QIcon& image() const { return image_; }
    void setImage(const QIcon& image) { image_ = image; }

    QString hierarchicalName() const { return name_; }
    QStringList hierarchicalNameComponents() const { return {name_}; }

    // The model's dictionary with "_name" and "_image" (absent values left out).
    QVariantMap debugDictionary() const;

    // "name", "image" and the model's keys.
    QVariant valueForKey(const QString& key) const override;

private:
    QString name_;
    QIcon image_;
};

// The name a sidebar row shows for a fetch: a LiveFetch's name, else the
// model's localized name.
QString liveFetchDisplayName(const VLMLiveFetch* fetch);
// A LiveFetch's image; a null icon otherwise.
QIcon liveFetchImage(const VLMLiveFetch* fetch);

} // namespace velloc
