#pragma once
// The error domain and codes of the outliner trees' editing operations.

#include "Platform/Error.h"

#include <QString>

inline const QString BKErrorDomain = platform::ReverseDomainPrefix + QStringLiteral(".BKDataTypes.ErrorDomain");

enum BKErrorCode : int {
    BKErrorCannotPerformEdit = 1,       // the tree's structure does not allow the edit on these nodes
    BKErrorInvalidInsertionLocation = 2, // the location is none, or no longer in the tree
    BKErrorMoveIntoOwnDescendant = 3,   // a node would be moved into itself or one of its descendants
    BKErrorEditNotSupported = 4,        // the tree controller does not make this kind of model change
};

// Fills *outError with an error of BKErrorDomain and its description; returns false.
bool BKSetError(platform::Error* outError, BKErrorCode code);
