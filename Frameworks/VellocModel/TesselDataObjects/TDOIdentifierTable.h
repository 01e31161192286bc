#pragma once
// The registered objects of one entity by persistent identifier. Each slot
// keeps a hash of its object's identifier beside the object, so an insert, a
// miss or a growth reads no object and no identifier (a load inserts every
// object once, and growing a table of string keys would hash them all again);
// only a slot whose hash matches is compared. Open addressing with linear
// probing, at most four fifths full: twelve bytes a slot, no node per entry.

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>

class TDOObject;

class TDOIdentifierTable {
public:
    TDOIdentifierTable() = default;
    TDOIdentifierTable(const TDOIdentifierTable& other);
    TDOIdentifierTable& operator=(const TDOIdentifierTable& other);
    TDOIdentifierTable(TDOIdentifierTable&& other) noexcept;
    TDOIdentifierTable& operator=(TDOIdentifierTable&& other) noexcept;

    size_t size() const { return size_; }
    TDOObject* find(QStringView identifier) const;
    bool contains(QStringView identifier) const { return find(identifier) != nullptr; }
    // Adds `object` under its identifier unless one is there already (false, nothing changed).
    bool insert(TDOObject* object);
    // Adds `object` under its identifier, in the place of any object there.
    void assign(TDOObject* object);
    // Takes out whatever object is there under `identifier`.
    bool remove(QStringView identifier);
    // Room for `count` objects in all without growing.
    void reserve(size_t count);
    void clear();

private:
    struct __attribute__((packed)) Slot {
        uint32_t hash;
        TDOObject* object; // none: free
    };
    static uint32_t hashOf(QStringView identifier);
    // The slot holding `identifier`, else the free one where it would go.
    size_t probe(QStringView identifier, uint32_t hash) const;
    void grow(size_t capacity);

    std::unique_ptr<Slot[]> slots_;
    size_t mask_ = 0; // capacity - 1 (capacity a power of two; none allocated: 0)
    size_t size_ = 0;
};
