#pragma once
// Base classes of the model objects: every object has its dates added and
// modified; named objects have a name, a note and a sibling rank; tree objects
// have a parent of their own kind and rank-ordered children.

#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocModel/VLMKeys.h"

#include <QDateTime>
#include <cstdint>
#include <limits>
#include <vector>

class VLMEditingContext;

// Dates inside derived-value computations: milliseconds since the epoch (UTC).
using VLMTime = qint64;
inline constexpr VLMTime VLMNoTime = std::numeric_limits<qint64>::min();
VLMTime VLMTimeFromDate(const QDateTime& date);
QDateTime VLMDateFromTime(VLMTime time); // VLMNoTime gives an invalid date

class VLMObject : public TDOObject {
public:
    VLMEditingContext* vlmEditingContext() const;

    QDateTime dateAdded() const { return storedValue(0).toDateTime(); }
    QDateTime dateModified() const { return storedValue(1).toDateTime(); }
    // Settable while the object is inserted (importers keep the original dates).
    void setDateAdded(const QDateTime& date) { setStoredValue(0, date); }
    void setDateModified(const QDateTime& date) { setStoredValue(1, date); }

    // Stored attribute indexes every entity shares.
    enum : int { DateAddedIndex = 0, DateModifiedIndex = 1 };

    // Only tree objects and projects move among siblings; see their classes.
    bool canMoveToContainer(const TDOObject* container, const QString& containerEntityName) const override;

protected:
    using TDOObject::TDOObject;
    QString stringValue(int index) const { return storedValue(index).toString(); }
    bool boolValue(int index) const { return storedValue(index).toBool(); }
    qint64 integerValue(int index) const { return storedValue(index).toLongLong(); }
    QDateTime dateValue(int index) const { return storedValue(index).toDateTime(); }
    VLMTime timeValue(int index) const;
};

class VLMNamedObject : public VLMObject {
public:
    enum : int { NameIndex = 2, NoteIndex = 3, RankIndex = 4 };

    QString name() const { return stringValue(NameIndex); }
    void setName(const QString& name) { setStoredValue(NameIndex, name); }
    // The note as plain text (styled notes come with the note editor).
    QString note() const { return stringValue(NoteIndex); }
    void setNote(const QString& note) { setStoredValue(NoteIndex, note.isEmpty() ? QVariant() : QVariant(note)); }
    QString plainTextNote() const { return note(); }
    bool noteExists() const { return !note().isEmpty(); }
    qint64 rank() const { return integerValue(RankIndex); }
    void setRank(qint64 rank) { setStoredValue(RankIndex, QVariant::fromValue(rank)); }

    virtual QString hierarchicalName() const { return name(); }

    // The name to show: the name, or when it is empty the text of the
    // object's kind for an empty name ("Untitled Folder", …).
    QString displayName() const { return nameOrEmptyFallback(); }
    QString nameOrEmptyFallback() const;
    virtual QString displayStringForEmptyNameOfObject() const;

protected:
    using VLMObject::VLMObject;
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;
};

// Orders siblings: by rank, then by identifier so equal ranks still sort stably.
// The object's name for display, as stored (an empty name stays empty): of a
// project's information its action's. `fallback` when the object has no name
// (none set, deleted, or a kind without names).
QString VLMObjectGetDisplayName(const TDOObject* object, const QString& fallback = QString());

template <typename T>
void VLMSortByRank(std::vector<T*>& objects)
{
    std::sort(objects.begin(), objects.end(), [](const T* a, const T* b) {
        if (a->rank() != b->rank())
            return a->rank() < b->rank();
        return a->persistentIdentifier() < b->persistentIdentifier();
    });
}
