/*
 * Numbers each entity's attributes and lists, for every entity, the references that can point at
 * it. finish() reads the lists as they stand and appends without clearing, so it must run once,
 * after all entities and attributes are in.
 */
#include "VellocModel/TesselDataObjects/TDOEntity.h"

#include <QtGlobal>

int TDOEntity::addAttribute(TDOAttribute attribute)
{
    Q_ASSERT(!byName_.contains(attribute.name));
    attribute.index = static_cast<int>(attributes_.size());
    byName_.insert(attribute.name, attribute.index);
    attributes_.push_back(std::move(attribute));
    return attributes_.back().index;
}

int TDOEntity::inverseSlot(const TDOEntity* source, int attribute) const
{
    for (size_t i = 0; i < inverses_.size(); ++i)
        if (inverses_[i].sourceEntity == source && inverses_[i].sourceAttribute == attribute)
            return static_cast<int>(i);
    return -1;
}

TDOEntity* TDOModel::addEntity(std::unique_ptr<TDOEntity> entity)
{
    // The raw pointer is taken before the move empties the unique_ptr; it stays valid when
    // entities_ grows, since only the owning pointers move.
    TDOEntity* e = entity.get();
    byName_.insert(e->name(), e);
    entities_.push_back(std::move(entity));
    return e;
}

void TDOModel::finish()
{
    for (auto& source : entities_) {
        for (const TDOAttribute& a : source->attributes()) {
            if (a.type != TDOAttributeType::Reference)
                continue;
            // An empty destination means "any entity" (an attachment's owner).
            if (a.destinationEntity.isEmpty()) {
                // Every entity gets the entry, the source itself included.
                for (auto& dest : entities_)
                    dest->inverses_.push_back({source.get(), a.index});
                continue;
            }
            TDOEntity* dest = byName_.value(a.destinationEntity, nullptr);
            Q_ASSERT(dest);
            if (dest)
                dest->inverses_.push_back({source.get(), a.index});
        }
    }
}
