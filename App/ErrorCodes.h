#pragma once
// The codes of the application's error domain (platform::VellocErrorDomain)
// and of the sync ledger's, in one place for everything that raises them.

#include <QString>

namespace velloc {

inline const QString SyncLedgerErrorDomain = QStringLiteral("SyncLedgerErrorDomain");
inline constexpr int SyncLedgerMissingCapabilitiesError = 800;
// What a missing-capabilities error may tell of the newer version: the
// version it needs (a string, "Velloc 5.2") and the capability names this
// version does not know (a QStringList).
inline const QString CapabilityErrorRequiredVersionKey = QStringLiteral("SyncLedgerCapabilityErrorRequiredVersion");
inline const QString CapabilityErrorUnrecognizedCapabilitiesKey = QStringLiteral("unrecognizedCapabilities");

enum DocumentErrorCode : int {
    DocumentErrorUnspecified = 0,                    // an exception while saving, with its text
    DocumentErrorSupportFolderUnavailable = 2112,    // the support folder cannot be made
    DocumentErrorCannotOverwrite = 2118,
    DocumentErrorSyncNotConfigured = 2136,
    DocumentErrorUnknownFileType = 2142,
    DocumentErrorNoWindowForCapabilityPrompt = 2155, // no document window to ask in, or it shows a sheet
    DocumentErrorCapabilityPromptTooLate = 2156,     // the application is quitting
    DocumentErrorDeferredOpening = 2158,
};

} // namespace velloc
