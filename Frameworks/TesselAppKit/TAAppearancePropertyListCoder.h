#pragma once
// Turns an appearance into a property list and checks property lists against
// it: the lists a theme's export writes and its import reads.

#include "Platform/Error.h"

#include <QVariantMap>

class TAAppearance;

class TAAppearancePropertyListCoder {
public:
    // The appearance is not owned and must outlive the coder.
    explicit TAAppearancePropertyListCoder(const TAAppearance* codeable);

    // Every key path the appearance recognises, with the value it reads, as a
    // nested dictionary in the form the files write.
    QVariantMap propertyList() const;

    // The key paths of `propertyList` measured against the appearance's
    // class: under TAAppearanceMissingKeyKey those the class must have and the
    // list lacks, under TAAppearanceUnknownKeyKey those it has and no class of
    // the chain reads; each sorted, an entry only where there is one.
    QVariantMap invalidKeysInPropertyList(const QVariantMap& propertyList) const;

    // Whether every value in the lists the appearance reads has its key
    // path's type (and passes the appearance's own check). False names every
    // failure: the first one's error, with all of them under
    // TAAppearanceValidationFailuresErrorKey and their descriptions, one a
    // line, as the description.
    bool validatePropertyListValuesWithError(platform::Error* outError) const;

private:
    const TAAppearance* codeable_;
};
