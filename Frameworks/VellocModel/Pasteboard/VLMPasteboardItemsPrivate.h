#pragma once
// What the pasteboard units share: which stored values an item carries, and
// the checks every value read from outside passes before anything is made of it.

#include "VellocModel/Pasteboard/VLMPasteboardItems.h"

#include <QString>
#include <QVariant>

class TDOEntity;
struct TDOAttribute;

namespace vlm_pasteboard {

// The model entity of an item's values (an action's and a project's: Task).
const TDOEntity* entityForKind(VLMPastedItemKind kind);
const TDOEntity* projectInfoEntity();
const TDOEntity* alarmEntity();
const TDOEntity* attachmentEntity();

// Whether the attribute travels with a copy: not a reference (the structure
// carries those), not the dates of the object's own making, not its place
// (rank, inbox flag; the target decides them), not a file's storage.
bool isCarriedAttribute(const TDOEntity* entity, const TDOAttribute& attribute);

// Whether `value` is a value the model takes for the attribute `key` of
// `entity`; when not, `why` says so in a sentence of its own.
bool checkValue(const TDOEntity* entity, const QString& key, const QVariant& value, const VLMPasteboardLimits& limits,
                QString* why);
// The checks that span several values of one item (a repetition rule with its schedule).
bool checkItemValues(const VLMPastedItem& item, QString* why);

platform::Error refusedDataError(const QString& reason);
platform::Error refusedInsertionError(const QString& reason);

} // namespace vlm_pasteboard
