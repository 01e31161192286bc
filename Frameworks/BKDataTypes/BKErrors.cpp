/*
 * Turns an error code into a translated platform::Error of BKErrorDomain, so that a failing edit
 * can report and return in one statement.
 */
#include "BKDataTypes/BKErrors.h"

#include "BKDataTypes/BKTr.h"

bool BKSetError(platform::Error* outError, BKErrorCode code)
{
    // Without a place for the error no description is looked up; the answer is false all the same.
    if (!outError)
        return false;
    QString description;
    switch (code) {
    case BKErrorCannotPerformEdit: description = BKTr::tr("This change cannot be made to the selected rows."); break;
    case BKErrorInvalidInsertionLocation: description = BKTr::tr("The place to put the rows is no longer in the outline."); break;
    case BKErrorMoveIntoOwnDescendant: description = BKTr::tr("A row cannot be moved into itself or into one of the rows it contains."); break;
    case BKErrorEditNotSupported: description = BKTr::tr("This outline cannot make this change."); break;
    }
    return platform::setError(outError, platform::Error::make(BKErrorDomain, code, description));
}
