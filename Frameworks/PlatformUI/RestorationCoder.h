#pragma once
// The coder of restorable state: keyed property-list values that a window
// controller writes when its state is saved and reads when its window is
// restored at the next launch.

#include <QRect>
#include <QVariantMap>

namespace platform {

class RestorationCoder {
public:
    RestorationCoder() = default;
    explicit RestorationCoder(QVariantMap values) : values_(std::move(values)) {}

    void encode(const QString& key, const QVariant& value) { values_.insert(key, value); }
    void encodeRect(const QString& key, const QRect& rect)
    {
        values_.insert(key, QVariantList{rect.x(), rect.y(), rect.width(), rect.height()});
    }
    QVariant decode(const QString& key) const { return values_.value(key); }
    // A rect written by encodeRect; an empty rect when absent or malformed.
    QRect decodeRect(const QString& key) const
    {
        const QVariantList l = values_.value(key).toList();
        if (l.size() != 4)
            return {};
        return QRect(l.at(0).toInt(), l.at(1).toInt(), l.at(2).toInt(), l.at(3).toInt());
    }
    bool contains(const QString& key) const { return values_.contains(key); }
    const QVariantMap& values() const { return values_; }

private:
    QVariantMap values_;
};

} // namespace platform
