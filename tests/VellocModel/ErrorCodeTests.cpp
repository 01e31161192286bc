// Every failure the model reports in its own domain has a code of its own, so
// callers (and the document's error presentation) can tell them apart.
#include "VellocModel/Attachments/VLMAnonymizer.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Attachments/VLMDatabaseImport.h"
#include "VellocModel/Forecast/VLMCalendarEvent.h"
#include "VellocModel/Objects/VLMRepetitionRule.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspectiveSettings.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/External/VLEPlistPresenter.h"
#include "VellocModel/Pasteboard/VLMURLParser.h"

#include <gtest/gtest.h>
#include <map>

// The table is kept by hand, so only the codes listed here are compared. A code newly added to the
// model needs a row of its own before this test can notice that it clashes with another.
TEST(ErrorCodes, EachCodeOfTheModelsDomainIsDistinct)
{
    // Each code is stored as a plain int beside its name as text. The int lets constants declared
    // in different headers share one table, and the name lets a failure say which constant is
    // meant, since the number alone would not.
    const std::pair<const char*, int> codes[] = {
        {"VLMErrorUnsafeFileName", VLMErrorUnsafeFileName},
        {"VLMErrorNotAPackage", VLMErrorNotAPackage},
        {"VLMErrorUnreadable", VLMErrorUnreadable},
        {"VLMErrorCorruptTransaction", VLMErrorCorruptTransaction},
        {"VLMErrorUnknownElement", VLMErrorUnknownElement},
        {"VLMErrorMissingParent", VLMErrorMissingParent},
        {"VLMErrorInconsistentTransaction", VLMErrorInconsistentTransaction},
        {"VLMErrorWriteFailed", VLMErrorWriteFailed},
        {"VLMErrorNotConnected", VLMErrorNotConnected},
        {"VLMErrorReadOnly", VLMErrorReadOnly},
        {"VLMErrorPendingChanges", VLMErrorPendingChanges},
        {"VLMErrorLockUnavailable", VLMErrorLockUnavailable},
        {"VLMErrorReloadDocument", VLMErrorReloadDocument},
        {"VLMErrorRefusedInsertion", VLMErrorRefusedInsertion},
        {"VLMErrorNotASingleActionsProject", VLMErrorNotASingleActionsProject},
        {"VLMErrorPerspectivePackageUnreadable", VLMErrorPerspectivePackageUnreadable},
        {"VLMErrorPerspectivePackageTooNew", VLMErrorPerspectivePackageTooNew},
        {"VLMErrorPerspectiveExportFailed", VLMErrorPerspectiveExportFailed},
        {"VLMErrorPerspectiveInvalidValue", VLMErrorPerspectiveInvalidValue},
        {"VLMErrorPerspectiveRulesNotApplicable", VLMErrorPerspectiveRulesNotApplicable},
        {"VLMErrorRevertChange", VLMErrorRevertChange},
        {"VLMErrorRevertChangeAlternate", VLMErrorRevertChangeAlternate},
        {"VLMErrorIntegrationFailure", VLMErrorIntegrationFailure},
        {"VLMErrorNoteInvalidCharacters", VLMErrorNoteInvalidCharacters},
        {"VLMErrorNoteUnknownAttachment", VLMErrorNoteUnknownAttachment},
        {"VLMErrorNoteDamaged", VLMErrorNoteDamaged},
        {"VLMErrorNoteInvalidURL", VLMErrorNoteInvalidURL},
        {"VLMErrorAttachmentNoData", VLMErrorAttachmentNoData},
        {"VLMErrorAttachmentExportFailed", VLMErrorAttachmentExportFailed},
        {"VLMErrorAttachmentNotAllowed", VLMErrorAttachmentNotAllowed},
        {"VLMErrorImportFailed", VLMErrorImportFailed},
        {"VLMErrorAnonymizeFailed", VLMErrorAnonymizeFailed},
        {"VLMErrorCalendarUnreadable", VLMErrorCalendarUnreadable},
        {"VLMErrorCalendarMalformed", VLMErrorCalendarMalformed},
        {"VLMErrorCalendarTooManyFiles", VLMErrorCalendarTooManyFiles},
        {"VLMErrorInvalidRepetitionRule", VLMErrorInvalidRepetitionRule},
        {"VLMErrorRepetitionNotSupported", VLMErrorRepetitionNotSupported},
        {"VLMErrorRepetitionNotExpressible", VLMErrorRepetitionNotExpressible},
        {"VLEErrorSharedFileDamaged", VLEErrorSharedFileDamaged},
        {"VLEErrorSharedFileFull", VLEErrorSharedFileFull},
        {"VLEErrorSharedFileUnavailable", VLEErrorSharedFileUnavailable},
        {"VLEErrorUnknownTask", VLEErrorUnknownTask},
        {"VLMErrorObjectLinkInvalid", VLMErrorObjectLinkInvalid},
        {"VLMErrorURLInvalid", VLMErrorURLInvalid},
        {"VLMErrorLinkedObjectMissing", VLMErrorLinkedObjectMissing},
        {"VLMErrorLinkOtherDatabase", VLMErrorLinkOtherDatabase},
    };
    // Maps a code to the first name that was found using it.
    std::map<int, const char*> seen;
    // The order of the rows decides only which of two clashing names is reported as the earlier
    // holder, not whether the clash is found.
    for (const auto& [name, code] : codes) {
        // emplace leaves an existing entry as it is. For a code already in the map, fresh is false
        // and it points at the earlier entry. If rows A and B both had the code 7, A would go in,
        // B would be turned away, and it->second would still be "A".
        const auto [it, fresh] = seen.emplace(code, name);
        // EXPECT rather than ASSERT lets the loop go on, so one run reports every clash. When
        // three names share a code, the second and third are both reported against the first.
        EXPECT_TRUE(fresh) << name << " has the code " << code << " of " << it->second;
    }
}
