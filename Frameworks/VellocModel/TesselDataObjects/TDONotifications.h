#pragma once
// Names and user-info keys of the editing context's notifications. They are
// posted through platform::NotificationCenter::defaultCenter() with the
// editing context as object; object sets travel as TDOObjectSet values.

#include <QSet>
#include <QString>
#include <QVariantMap>

class TDOObject;
using TDOObjectSet = QSet<TDOObject*>;

inline const QString TDOEditingContextObjectsDidChangeNotification = QStringLiteral("TDOEditingContextObjectsDidChangeNotification");
inline const QString TDOEditingContextObjectsPreparingToBeDeletedNotification = QStringLiteral("TDOEditingContextObjectsPreparingToBeDeletedNotification");
inline const QString TDOEditingContextObjectsWillBeDeletedNotification = QStringLiteral("TDOEditingContextObjectsWillBeDeletedNotification");
inline const QString TDOEditingContextDidSaveNotification = QStringLiteral("TDOEditingContextDidSaveNotification");
inline const QString TDOEditingContextWillResetNotification = QStringLiteral("TDOEditingContextWillResetNotification");
inline const QString TDOEditingContextDidResetNotification = QStringLiteral("TDOEditingContextDidResetNotification");

inline const QString TDOInsertedObjectsKey = QStringLiteral("TDOInsertedObjects");
inline const QString TDOUpdatedObjectsKey = QStringLiteral("TDOUpdatedObjects");
inline const QString TDODeletedObjectsKey = QStringLiteral("TDODeletedObjects");

inline const QString TDOErrorDomain = QStringLiteral("TDOErrorDomain");
inline const QString TDODetailedErrorsKey = QStringLiteral("TDODetailedErrors");
// True in the user info of a lookup error whose object does not exist.
inline const QString TDOCausedByMissingObjectKey = QStringLiteral("causedByMissingObject");

// TDOErrorDomain codes.
enum TDOErrorCode : int {
    TDOErrorObjectDeleted = 1,          // an edit of a deleted or invalidated object
    TDOErrorDuplicateIdentifier = 2,    // insertion with an identifier already in use
    TDOErrorInvalidValue = 3,           // a value of the wrong type for its attribute
    TDOErrorUnknownKey = 4,
    TDOErrorStoreNeedsReopening = 9,    // the store's files changed beneath it: only opening it again can save
    TDOErrorMissingObject = 13,         // lookup by persistent identifier found nothing
    TDOErrorMultipleMissingObjects = 14,
};

// The object set stored under `key` (empty when absent).
TDOObjectSet TDOObjectSetFromUserInfo(const QVariantMap& userInfo, const QString& key);
