/*
 * Keeps object pointers findable by persistent identifier; it does not own the objects, and
 * removing or clearing deletes none of them. Lookups and changes hash the identifier and let one
 * probe choose the slot. That probe needs an allocated array with a free slot in it, so lookup and
 * removal turn back at size zero and insertion grows the array first. An object's identifier must
 * not change while it is in the table, because its slot keeps the hash taken at insertion.
 */
#include "VellocModel/TesselDataObjects/TDOIdentifierTable.h"

#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <utility>

TDOIdentifierTable::TDOIdentifierTable(const TDOIdentifierTable& other) : mask_(other.mask_), size_(other.size_)
{
    if (other.slots_) {
        slots_ = std::make_unique<Slot[]>(mask_ + 1);
        std::copy(other.slots_.get(), other.slots_.get() + mask_ + 1, slots_.get());
    }
}

TDOIdentifierTable& TDOIdentifierTable::operator=(const TDOIdentifierTable& other)
{
    // The copy is completed before anything here is replaced, so a failed allocation leaves this
    // table as it was.
    if (this != &other)
        *this = TDOIdentifierTable(other);
    return *this;
}

// Mask and size go to zero along with the slots, so the source is left as an empty table that can
// be filled again.
TDOIdentifierTable::TDOIdentifierTable(TDOIdentifierTable&& other) noexcept
    : slots_(std::move(other.slots_)), mask_(std::exchange(other.mask_, 0)), size_(std::exchange(other.size_, 0))
{
}

TDOIdentifierTable& TDOIdentifierTable::operator=(TDOIdentifierTable&& other) noexcept
{
    slots_ = std::move(other.slots_);
    mask_ = std::exchange(other.mask_, 0);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

uint32_t TDOIdentifierTable::hashOf(QStringView identifier)
{
    // Seeded as QHash is, so identifiers from outside cannot be chosen to collide.
    const size_t h = qHash(identifier, QHashSeed::globalSeed());
    return uint32_t(h ^ (uint64_t(h) >> 32));
}

size_t TDOIdentifierTable::probe(QStringView identifier, uint32_t hash) const
{
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
        const Slot& s = slots_[i];
        TDOObject* object = s.object;
        if (!object || (s.hash == hash && object->persistentIdentifier() == identifier))
            return i;
    }
}

TDOObject* TDOIdentifierTable::find(QStringView identifier) const
{
    if (!size_)
        return nullptr;
    return slots_[probe(identifier, hashOf(identifier))].object;
}

// With 16 slots the 13th object makes the table grow, since 13 * 5 exceeds 16 * 4.
bool TDOIdentifierTable::insert(TDOObject* object)
{
    // Four fifths full at most, so a probe ends soon at a free slot.
    if ((size_ + 1) * 5 > (mask_ + 1) * 4)
        grow(mask_ ? 2 * (mask_ + 1) : 16);
    const QString& identifier = object->persistentIdentifier();
    const uint32_t hash = hashOf(identifier);
    Slot& s = slots_[probe(identifier, hash)];
    if (s.object)
        return false;
    s.hash = hash;
    s.object = object;
    ++size_;
    return true;
}

void TDOIdentifierTable::assign(TDOObject* object)
{
    if (insert(object))
        return;
    // The identifier is the same, so the hash already in the slot still holds and the size does
    // not change.
    const QString& identifier = object->persistentIdentifier();
    slots_[probe(identifier, hashOf(identifier))].object = object;
}

bool TDOIdentifierTable::remove(QStringView identifier)
{
    if (!size_)
        return false;
    size_t i = probe(identifier, hashOf(identifier));
    if (!slots_[i].object)
        return false;
    // Later slots of the run move back into the hole where their probe would
    // pass it, so no probe ever stops early at a free slot (no tombstones).
    for (size_t j = (i + 1) & mask_; slots_[j].object; j = (j + 1) & mask_) {
        // With the hole at 5, an entry at 6 whose home is 6 stays; one at 7 whose home is 5 moves
        // to 5, and the hole is then 7.
        const size_t home = slots_[j].hash & mask_;
        // Whether `home` lies cyclically in (i, j]: then the slot stays.
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays)
            continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i].object = nullptr;
    --size_;
    return true;
}

void TDOIdentifierTable::reserve(size_t count)
{
    // Five fourths of the count, rounded up: 12 objects need 15 and get 16 slots, 13 need 17 and
    // get 32.
    const size_t needed = std::bit_ceil(std::max<size_t>(16, (count * 5 + 3) / 4));
    if (needed > mask_ + 1 || !mask_)
        grow(needed);
}

void TDOIdentifierTable::grow(size_t capacity)
{
    if (mask_ && capacity <= mask_ + 1)
        return;
    // The new slots are value-initialized, so all start free; the capacity must be a power of two
    // for the mask to work.
    std::unique_ptr<Slot[]> old = std::exchange(slots_, std::make_unique<Slot[]>(capacity));
    const size_t oldCapacity = mask_ ? mask_ + 1 : 0;
    mask_ = capacity - 1;
    for (size_t k = 0; k < oldCapacity; ++k) {
        if (!old[k].object)
            continue;
        // The entries are already distinct, so the first free slot will do and no identifier is
        // compared.
        size_t i = old[k].hash & mask_;
        while (slots_[i].object)
            i = (i + 1) & mask_;
        slots_[i] = old[k];
    }
}

void TDOIdentifierTable::clear()
{
    slots_.reset();
    mask_ = 0;
    size_ = 0;
}
