#pragma once
// Changes other processes of ours (a desktop widget, a helper) ask of the
// database, which only the application writes: each is recorded as one
// entry of the shared file "ExternalActions.plist" (VLEPlistPresenter: locked,
// atomic, checked) and applied by the application to its default database.
//
// An entry: {"identifier": fresh id, "type": raw type, "task": the action's
// persistent identifier, "date": when it was asked}. Applying takes the lock,
// applies every entry in order inside one undo group, writes the file back
// without the applied entries and only then lets go of the lock and calls the
// save block; when the file cannot be written back, the edits are undone, so
// an entry is never applied twice. An entry whose action is gone, or of a
// type this version does not know, is dropped (logged), never retried
// forever. Entries that are not well-formed are dropped the same way.

#include "Platform/Error.h"
#include "Platform/ObservationToken.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class VLEPlistPresenter;
class VLMXMLDataStore;
class VLMEditingContext;

inline const QString VLEExternalActionsFileName = QStringLiteral("ExternalActions.plist");

// What the change does to the action, as the widget shows it. Raw values are
// stored in the shared file and must never change.
class VLEExternalActionType {
public:
    enum Value : unsigned {
        Complete = 1,
        MarkIncomplete = 2,
        Drop = 3,
        ToggleCompletion = 4, // the widget's check box: complete when remaining, else mark incomplete
        Flag = 5,
        Unflag = 6,
        ToggleFlag = 7,
    };
    // None for a raw value this version does not know.
    static std::optional<VLEExternalActionType> initWithRawValue(unsigned rawValue);

    unsigned rawValue() const { return value_; }
    // Records the change for the action with that identifier in the shared
    // file (what a process other than the application calls). False, with
    // the error, for an identifier the database could not hold or a file
    // that cannot take it (damaged, full, locked too long).
    bool performStatusChange(const QString& taskIdentifier, platform::Error* outError = nullptr) const;

private:
    explicit VLEExternalActionType(Value value) : value_(value) {}
    Value value_;
};

class VLEExternalAction {
public:
    // The presenter of the shared file (one per process).
    static VLEPlistPresenter& presenter();
    // The entries the presenter last read.
    static qsizetype currentActionsCount();
    // Calls `block` whenever the shared file may have changed, until the token goes.
    [[nodiscard]] static platform::ObservationToken continuouslyApplyExternalActionsWithBlock(std::function<void()> block);

    struct Result {
        int applied = 0; // entries that changed an action
        int dropped = 0; // entries for actions that are gone, unknown types, malformed entries
    };
    // Applies every pending entry to the store's database and calls
    // `saveBlock` after the file no longer holds them. Without a store (no
    // database open) nothing is applied and the entries wait. False, with
    // the error, when the file cannot be read or written back (nothing is
    // changed then).
    static bool applyExternalActionsToDataStore(VLMXMLDataStore* store, const std::function<void()>& saveBlock,
                                                platform::Error* outError = nullptr, Result* outResult = nullptr);
    // The same for an editing context (what the store hands on).
    static bool applyExternalActionsToEditingContext(VLMEditingContext* context, const std::function<void()>& saveBlock,
                                                     platform::Error* outError = nullptr, Result* outResult = nullptr);
};
