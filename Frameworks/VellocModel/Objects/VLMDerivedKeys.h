/*
 * Finds a reader function by key name and applies it to an object. The vector keeps the keys in
 * the order given, and the hash maps each name to a position in it.
 */
#pragma once
// The derived keys of each model class, with how to read each: one table
// serves key-value access and the change announcements of the summaries.

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

template <typename T>
struct VLMDerivedKey {
    QString key;
    QVariant (*read)(const T*);
};

template <typename T>
class VLMDerivedKeyTable {
public:
    explicit VLMDerivedKeyTable(std::vector<VLMDerivedKey<T>> keys) : keys_(std::move(keys))
    {
        // If a key occurs twice, the later entry wins in the hash, while keys() still lists both.
        for (size_t i = 0; i < keys_.size(); ++i)
            index_.insert(keys_[i].key, static_cast<int>(i));
    }
    const std::vector<VLMDerivedKey<T>>& keys() const { return keys_; }
    bool contains(const QString& key) const { return index_.contains(key); }
    QVariant value(const T* object, const QString& key) const
    {
        // Positions start at 0, so -1 can mean unknown, which yields an invalid QVariant.
        const int i = index_.value(key, -1);
        return i < 0 ? QVariant() : keys_[static_cast<size_t>(i)].read(object);
    }

private:
    std::vector<VLMDerivedKey<T>> keys_;
    QHash<QString, int> index_;
};

class VLMTask;
class VLMProjectInfo;
class VLMFolder;
class VLMContext;
const VLMDerivedKeyTable<VLMTask>& VLMTaskDerivedKeys();
const VLMDerivedKeyTable<VLMProjectInfo>& VLMProjectInfoDerivedKeys();
const VLMDerivedKeyTable<VLMFolder>& VLMFolderDerivedKeys();
const VLMDerivedKeyTable<VLMContext>& VLMContextDerivedKeys();
