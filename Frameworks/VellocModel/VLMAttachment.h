#pragma once
// A file attached to an object. Its bytes live in the package under its data
// identifier, never under its name: the name comes from outside and only
// ever labels the file.

#include "Platform/Error.h"
#include "VellocModel/VLMObject.h"

class VLMAttachment : public VLMObject {
public:
    enum : int { OwnerIndex = 2, NameIndex, DataIdentifierIndex, SizeIndex, AttributeCount };
    explicit VLMAttachment(const TDOEntity* entity) : VLMObject(entity) {}

    TDOObject* ownerIfPresent() const { return referenceValue(OwnerIndex); }
    QString name() const { return stringValue(NameIndex); }
    // Refuses names that could leave a directory: empty, ".", "..", path separators, NUL, over 255 bytes.
    bool setName(const QString& name, platform::Error* outError = nullptr);
    QString dataIdentifier() const { return stringValue(DataIdentifierIndex); }
    qint64 fileSize() const { return integerValue(SizeIndex); }

    static bool isSafeFileName(const QString& name);
    // Data identifiers name files in the package: letters, digits, '-' and '_' only.
    static bool isSafeDataIdentifier(const QString& identifier);
};
