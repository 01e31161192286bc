// Notification kinds, request identifiers and the notification values.
#include "VellocModel/Notifications/VLMNotifiable.h"

#include "TesselBase/TBLogger.h"
#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocModel/VLMTr.h"

#include <array>

namespace {

// Turns notification kinds and object references into slash-separated request identifiers and
// back, and fills in the text of notification values. The table of raw values serves both
// directions: its positions are the numbers of NotificationType, so the two must keep the same
// order. Formatting only joins the pieces it is given, while parsing splits the text and checks
// each piece against the table, the model's entities and the identifier rules before it returns
// anything.
const std::array<QString, 7>& rawValues()
{
    static const std::array<QString, 7> values = {
        QStringLiteral("deferred"), QStringLiteral("planned"), QStringLiteral("latestTimeToStart"),
        QStringLiteral("due"),      QStringLiteral("alarm"),   QStringLiteral("location"),
        QStringLiteral("applicationDefined"),
    };
    return values;
}

// Well above any identifier the database makes; an identifier that comes back
// from outside is refused beyond it before anything else is looked at.
constexpr qsizetype maximumIdentifierLength = 600;

bool isObjectIdentifier(QStringView identifier)
{
    // Length and carried form are tested on the whole text first, so the loop below runs over at
    // most 256 characters.
    if (identifier.isEmpty() || identifier.size() > 256 || !VLMTransactionCoding::isCarriedIdentifier(identifier))
        return false;
    for (const QChar c : identifier) {
        if (c == u'/' || c == u'\\' || c.isSpace())
            return false;
    }
    return identifier != QLatin1String(".") && identifier != QLatin1String("..");
}

bool isEntityName(const QString& name)
{
    // The lookup in the model decides, so an entity added to the model is accepted here without a
    // list to update.
    return !name.isEmpty() && VLMModel().entityNamed(name) != nullptr;
}

} // namespace

QString NotificationTypeRawValue(NotificationType type)
{
    const int i = int(type);
    // An enum made by a cast can hold a number outside the table; that gives a null string instead
    // of a read past the end.
    return i >= 0 && i < int(rawValues().size()) ? rawValues()[size_t(i)] : QString();
}

std::optional<NotificationType> NotificationTypeFromRawValue(const QString& rawValue)
{
    // The match is exact and case-sensitive, and the position found becomes the enum value: "due"
    // sits at index 3, which is Due. Empty text matches no entry.
    for (size_t i = 0; i < rawValues().size(); ++i) {
        if (rawValues()[i] == rawValue)
            return NotificationType(int(i));
    }
    return std::nullopt;
}

bool NotificationTypeIsAutomatic(NotificationType type)
{
    // A range test, which holds only while Deferred to Due keep the adjoining numbers 0 to 3.
    return int(type) >= int(NotificationType::Deferred) && int(type) <= int(NotificationType::Due);
}

std::optional<NotificationRequestIdentifier> NotificationRequestIdentifier::parse(const QString& identifier)
{
    // Checked before the split, so overlong text never gets cut into parts.
    if (identifier.isEmpty() || identifier.size() > maximumIdentifierLength)
        return std::nullopt;
    const QStringList parts = identifier.split(QLatin1Char('/'));
    NotificationRequestIdentifier out;
    if (parts.size() == 3) {
        out.type = NotificationTypeFromRawValue(parts[0]);
        // "applicationDefined" has a form of two parts only, so it is refused here along with
        // unknown types.
        if (!out.type || *out.type == NotificationType::ApplicationDefined)
            return std::nullopt;
        out.entityName = parts[1];
        out.objectIdentifier = parts[2];
    } else if (parts.size() == 2) {
        // With two parts the first is either the word "applicationDefined" or an entity name.
        // "Task/abc" leaves the type unset, and the entity check further down then decides whether
        // "Task" stands.
        if (parts[0] == NotificationTypeRawValue(NotificationType::ApplicationDefined)) {
            out.type = NotificationType::ApplicationDefined;
        } else {
            out.entityName = parts[0];
        }
        out.objectIdentifier = parts[1];
    } else {
        return std::nullopt;
    }
    // An unset type also compares unequal to ApplicationDefined, so the entity is checked for an
    // object alone as well as for a typed notification.
    if (out.type != NotificationType::ApplicationDefined && !isEntityName(out.entityName))
        return std::nullopt;
    if (!isObjectIdentifier(out.objectIdentifier))
        return std::nullopt;
    return out;
}

QString NotificationRequestIdentifier::forObject(NotificationType type, const TDOObject* object)
{
    // ApplicationDefined is refused because its identifier names no object; the constructor of
    // ApplicationDefinedNotification builds that form itself.
    if (!object || object->persistentIdentifier().isEmpty() || type == NotificationType::ApplicationDefined)
        return {};
    return NotificationRequestIdentifier{type, object->entityName(), object->persistentIdentifier()}.string();
}

QString NotificationRequestIdentifier::forObject(const TDOObject* object)
{
    if (!object || object->persistentIdentifier().isEmpty())
        return {};
    return NotificationRequestIdentifier{std::nullopt, object->entityName(), object->persistentIdentifier()}.string();
}

QString NotificationRequestIdentifier::string() const
{
    const QChar slash(QLatin1Char('/'));
    // This case comes first because it leaves out the entity name. An unset type compares unequal
    // here and is handled next, before the type is dereferenced at the end.
    if (type == NotificationType::ApplicationDefined)
        return NotificationTypeRawValue(*type) + slash + objectIdentifier;
    if (!type)
        return entityName + slash + objectIdentifier;
    return NotificationTypeRawValue(*type) + slash + entityName + slash + objectIdentifier;
}

QString Notifiable::body() const
{
    // With a count of 3 and the name "Trip" the text reads "Trip (3 remaining)". The name goes in
    // after the count, so a "%n" inside a name is left as it is. Counts beyond the range of int
    // are capped, since the translation call takes an int.
    if (remainingCount < 1)
        return name;
    // The count and its word stay on one line (a no-break space between them).
    return VLMTr::tr("%1 (%n\u00a0remaining)", "notification body: an item's name and how many of its actions remain",
                     int(std::min<qint64>(remainingCount, std::numeric_limits<int>::max())))
        .arg(name);
}

// The body is stored both as bodyText and as name. The remaining count stays 0, so body() returns
// the name, which is the same text.
ApplicationDefinedNotification::ApplicationDefinedNotification(const QString& titleText, const QString& bodyText)
    : bodyText(bodyText)
{
    type = NotificationType::ApplicationDefined;
    identifier = NotificationRequestIdentifier{NotificationType::ApplicationDefined, QString(), VLXMLCreateID()}.string();
    title = titleText;
    name = bodyText;
}

QString AuthorizationOptions::description() const
{
    // Without either option the result is "[]"; bits other than the two known ones are not shown.
    QStringList names;
    if (contains(Notifications))
        names << QStringLiteral("notifications");
    if (contains(Location))
        names << QStringLiteral("location");
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void notificationsDebugLog(const QString& message, int level)
{
    // Made on the first call and shared by all later ones.
    static TBLogger logger("NotificationsDebugLog");
    TB_LOG(logger, level, message);
}
