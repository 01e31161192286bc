#pragma once
// The model's error domain and codes.

#include <QString>

inline const QString VLMErrorDomain = QStringLiteral("VLMErrorDomain");

enum VLMErrorCode : int {
    VLMErrorUnsafeFileName = 2,         // an attachment name that could leave the package
    VLMErrorNotAPackage = 10,           // the path is missing, a plain file, or not a database
    VLMErrorUnreadable = 11,            // a file or directory of the package cannot be read
    VLMErrorCorruptTransaction = 12,    // truncated, malformed or foreign transaction
    VLMErrorUnknownElement = 13,        // a transaction element or attribute this version does not know
    VLMErrorMissingParent = 14,         // a transaction names a parent the package does not hold
    VLMErrorInconsistentTransaction = 15, // a change to an object the transaction graph never made
    VLMErrorWriteFailed = 16,           // the save could not be written (full disk, permissions...)
    VLMErrorNotConnected = 17,          // the store has no open package
    VLMErrorReadOnly = 18,              // a change attempted through a read-only store
    VLMErrorPendingChanges = 19,        // a reconnect asked while changes are not saved
    VLMErrorLockUnavailable = 35,       // another store holds the package's lock, or it cannot be made
    VLMErrorReloadDocument = 33,
    // 60-63 are the note's (VLMNoteText.h), 70-72 the attachments' (VLMAttachment.h),
    // 75-76 the import's and the anonymizer's, 100-104 the perspectives'
    // (Objects/VLMPerspective.h, Perspectives/VLMCustomPerspectiveSettings.h),
    // 110-112 the calendar files' (Forecast/VLMCalendarEvent.h), 120-122 the
    // repetition rules' (Objects/VLMRepetitionRule.h), 130-132 the pasteboard's
    // (Pasteboard/VLMPasteboardItems.h), 135 the object links' (Pasteboard/VLMObjectLinks.h),
    // 136-138 the URL parser's (Pasteboard/VLMURLParser.h),
    // 140-143 the external actions' (External/VLEPlistPresenter.h).
    VLMErrorRefusedInsertion = 80,      // an insertion into a folder's children refused (wrong kind, own contents, deleted...)
    VLMErrorNotASingleActionsProject = 90, // the inbox clean-up's default project must be a single-actions project
    VLMErrorRevertChange = 304,
    VLMErrorRevertChangeAlternate = 305,
    VLMErrorIntegrationFailure = 401,
};

// Key of the file an error is about (also named in its description).
inline const QString VLMErrorFilePathKey = QStringLiteral("NSFilePath");
