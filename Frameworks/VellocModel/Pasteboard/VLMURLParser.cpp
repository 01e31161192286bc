// Reading the application's own URLs: query parameters, "/add" payloads and
// object links, all as outside input.
#include "VellocModel/Pasteboard/VLMURLParser.h"

#include "TesselFoundation/VLRelativeDateParser.h"
#include "TesselFoundation/VLTimeSpanFormatter.h"
#include "TesselFoundation/VLXMLDate.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMNameLookup.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <QStringDecoder>
#include <cmath>

namespace {

// Every failure of the query and add parsing below goes through here, so callers always see
// VLMErrorURLInvalid with the same description, and only the reason tells the cases apart. The
// callers drop the result and return none themselves.
bool invalid(platform::Error* outError, const QString& reason)
{
    return platform::setError(outError,
                              platform::Error(VLMErrorDomain, VLMErrorURLInvalid,
                                              {{platform::LocalizedDescriptionKey, VLMTr::tr("The URL cannot be read.")},
                                               {platform::LocalizedFailureReasonErrorKey, reason}}));
}

// Gives -1 for a character that is not a hex digit. That cannot be mistaken for a digit's value,
// so decode tests the sign before combining two of them.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Percent-decodes as UTF-8; none for a malformed escape or bytes that are not UTF-8.
std::optional<QString> decode(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype run = 0; // start of the text since the last escape
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        // Flushes the literal text since the last escape before the escaped byte is added, which
        // keeps the bytes in order. For "a%20b" this appends "a", then 2 * 16 + 0 = 32 goes in as
        // the space, and the "b" is left for the append after the loop.
        bytes += text.mid(run, i - run).toUtf8();
        // An escape needs two characters after the "%". In "%4" the size is 2 and i is 0, so 0 + 2
        // >= 2 refuses it before text[i + 2] would read past the end.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.append(char(hi * 16 + lo));
        i += 2;
        run = i + 1;
    }
    bytes += text.mid(run).toUtf8();
    // Decoding waits until all the bytes are collected because one character can span several
    // escapes: "%C3%A9" is two bytes but the single letter é. Stateless makes a sequence cut off
    // at the end count as an error instead of being held for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}

// Ignores case and surrounding spaces, so " Yes " is true. Empty or unknown text gives none rather
// than false, which lets each caller choose: "flag" is then listed as ignored, while a bare
// "autosave" is taken as on.
std::optional<bool> boolFrom(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

// ---- parameters ----

QStringList VLMURLQueryParameters::names() const
{
    QStringList out;
    for (const auto& [name, values] : entries_)
        out << name;
    return out;
}

bool VLMURLQueryParameters::contains(const QString& name) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
}

// An absent name gives an empty list. A present name has at least one value, since an entry is
// created together with its first, so firstValue and lastValue can use the empty list as their
// sign of absence.
QStringList VLMURLQueryParameters::values(const QString& name) const
{
    for (const auto& [n, values] : entries_)
        if (n == name)
            return values;
    return {};
}

std::optional<QString> VLMURLQueryParameters::firstValue(const QString& name) const
{
    const QStringList v = values(name);
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v.first());
}

// Text without "=" still counts as present: for "autosave" this returns an empty string, not none.
// payloadFromAddURL relies on that difference.
std::optional<QString> VLMURLQueryParameters::lastValue(const QString& name) const
{
    const QStringList v = values(name);
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v.last());
}

// Any bad pair fails the whole query, and the entries gathered up to then are discarded. An empty
// query is no failure and gives an empty set of parameters.
std::optional<VLMURLQueryParameters> VLMURLParser::parametersFromQueryString(const QString& query,
                                                                             platform::Error* outError)
{
    VLMURLQueryParameters out;
    if (query.isEmpty())
        return out;
    // Measured on the encoded text before anything is split or decoded, so the work below is
    // bounded by it.
    if (query.size() > maximumQueryLength) {
        invalid(outError, VLMTr::tr("Its query is longer than Velloc reads."));
        return std::nullopt;
    }
    // Splitting comes before decoding, so an escaped "&" or "=" stays part of its name or value.
    // Empty pieces are skipped and do not count towards the limit: "a=1&&b=2" is two pairs.
    const QList<QStringView> pairs = QStringView(query).split(u'&', Qt::SkipEmptyParts);
    if (pairs.size() > maximumParameterCount) {
        invalid(outError, VLMTr::tr("It holds more parameters than Velloc reads."));
        return std::nullopt;
    }
    for (QStringView pair : pairs) {
        // Only the first "=" separates, so "note=a=b" is the name "note" with the value "a=b".
        const qsizetype equals = pair.indexOf(u'=');
        const std::optional<QString> name = decode(equals < 0 ? pair : pair.left(equals));
        const std::optional<QString> value = equals < 0 ? std::optional<QString>(QString()) : decode(pair.mid(equals + 1));
        if (!name || !value) {
            invalid(outError, VLMTr::tr("One of its parameters is not encoded correctly."));
            return std::nullopt;
        }
        if (name->isEmpty()) {
            invalid(outError, VLMTr::tr("One of its parameters has no name."));
            return std::nullopt;
        }
        // Names are compared after decoding and with case. A repeated name adds to its first
        // entry: "tags=a&name=x&tags=b" gives tags with a and b, then name with x. The linear
        // search stays cheap because the number of pairs is capped.
        auto it = std::find_if(out.entries_.begin(), out.entries_.end(), [&](const auto& e) { return e.first == *name; });
        if (it == out.entries_.end())
            out.entries_.push_back({*name, {*value}});
        else
            it->second << *value;
    }
    return out;
}

// ---- add ----

QUrl VLMURLParser::baseURLForAddAction()
{
    return QUrl(VLMObjectLinkScheme + QStringLiteral(":///add"));
}

// Fails only for a URL that is not an add link or a query that cannot be parsed; past that point a
// payload is always returned. Names that are not looked up below are neither applied nor listed,
// and ignoredParameters follows the order of the checks here, not that of the URL.
std::optional<VLMAddURLPayload> VLMURLParser::payloadFromAddURL(const QUrl& url, const VLMXMLDataStore* store,
                                                                platform::Error* outError)
{
    if (!url.isValid() || url.scheme().compare(VLMObjectLinkScheme, Qt::CaseInsensitive) != 0
        || url.path() != QLatin1String("/add") || !url.host().isEmpty()) {
        invalid(outError, VLMTr::tr("It is not a Velloc link that adds an action."));
        return std::nullopt;
    }
    // The query is taken fully encoded because parametersFromQueryString does its own decoding.
    // Already decoded text would let an escaped "&" cut a value in two and would decode a literal
    // "%" twice.
    const std::optional<VLMURLQueryParameters> parameters =
        parametersFromQueryString(url.query(QUrl::FullyEncoded), outError);
    if (!parameters)
        return std::nullopt;

    VLMAddURLPayload payload;
    const VLMEditingContext* context = store ? store->editingContext() : nullptr;
    const VLMSettingWrapper* settings = context ? context->settingWrapper() : nullptr;
    const QDateTime now = context ? context->now() : QDateTime::currentDateTimeUtc();
    const auto last = [&](const char* name) { return parameters->lastValue(QString::fromLatin1(name)); };
    const auto ignore = [&](const char* name) { payload.ignoredParameters << QString::fromLatin1(name); };

    constexpr qsizetype maximumTextLength = 1024 * 1024;
    // An empty "name=" is kept and later sets an empty name, unlike a missing one. Text holding a
    // zero character, which "%00" decodes to, is left out whole.
    if (const auto name = last("name")) {
        if (name->size() <= maximumTextLength && !name->contains(QChar(0)))
            payload.name = *name;
        else
            ignore("name");
    }
    if (const auto note = last("note")) {
        if (note->size() <= maximumTextLength && !note->contains(QChar(0)))
            payload.note = *note;
        else
            ignore("note");
    }
    const struct {
        const char* name;
        QString setting;
        QDateTime* out;
    } dates[] = {
        {"due", VLMSettingTaskDefaultDueTime, &payload.dueDate},
        {"defer", VLMSettingTaskDefaultStartTime, &payload.deferDate},
        {"planned", VLMSettingTaskDefaultPlannedTime, &payload.plannedDate},
    };
    // A blank date is skipped without being listed, as if it had not been given. Text over 256
    // characters reaches neither parser and is listed.
    for (const auto& d : dates) {
        const auto text = last(d.name);
        if (!text || text->trimmed().isEmpty())
            continue;
        // The XML form is tried first, since it states its date exactly. Only text that is not XML
        // goes to the relative parser, which needs the current moment and the database's default
        // time for that kind of date.
        std::optional<QDateTime> date = text->size() <= 256 ? VLXMLDateFromString(text->trimmed()) : std::nullopt;
        if (!date && text->size() <= 256) {
            const QTime time = settings ? settings->timeComponentsForSetting(d.setting) : QTime(0, 0);
            date = VLRelativeDateParser::sharedParser().dateFromString(*text, now, time);
        }
        // A date the database could not write is no date.
        if (date && date->isValid() && date->date().year() >= 1 && date->date().year() <= 9999)
            *d.out = *date;
        else
            ignore(d.name);
    }
    if (const auto flag = last("flag")) {
        if (const std::optional<bool> on = boolFrom(*flag))
            payload.flagged = *on;
        else
            ignore("flag");
    }
    if (const auto estimate = last("estimate"); estimate && !estimate->trimmed().isEmpty()) {
        // The span is in seconds and is rounded to whole minutes: "1h 30m" is 5400 seconds, so 90.
        // The finite and upper bound tests come before llround, whose result is unspecified for a
        // number it cannot represent.
        const std::optional<double> seconds =
            estimate->size() <= 64 ? VLTimeSpanFormatter().timeSpanFromString(*estimate) : std::nullopt;
        if (seconds && std::isfinite(*seconds) && *seconds >= 0 && *seconds < 1e9)
            payload.estimatedMinutes = qint64(std::llround(*seconds / 60));
        else
            ignore("estimate");
    }
    if (const auto tags = last("tags"); tags && !tags->trimmed().isEmpty()) {
        // Turns false when a name finds no tag, or at once without a database. Tags that were
        // found are kept all the same: if only Home exists, "Home,Nope" adds Home and also lists
        // "tags" as ignored. A tag named twice is added once and is not an error.
        bool all = context != nullptr;
        for (const QString& name : tags->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            VLMContext* tag = context && name.size() <= 4096
                                  ? VLMTagWithHierarchicalName(context, name.trimmed(), VLMHierarchicalNameLookupCaseInsensitive)
                                  : nullptr;
            if (tag && std::find(payload.tags.begin(), payload.tags.end(), tag) == payload.tags.end())
                payload.tags.push_back(tag);
            else if (!tag)
                all = false;
        }
        if (!all)
            ignore("tags");
    }
    if (const auto project = last("project"); project && !project->trimmed().isEmpty()) {
        payload.project = context && project->size() <= 4096
                              ? VLMProjectWithHierarchicalName(context, project->trimmed(), VLMHierarchicalNameLookupCaseInsensitive)
                              : nullptr;
        if (!payload.project)
            ignore("project");
    }
    // The bare word means yes, so "autosave" alone turns it on and "autosave=no" leaves it off.
    // The same holds for "reveal-new-item".
    if (const auto autosave = last("autosave"))
        payload.wantsAutosave = boolFrom(*autosave).value_or(autosave->isEmpty());
    if (const auto reveal = last("reveal-new-item"))
        payload.wantsRevealNewItem = boolFrom(*reveal).value_or(reveal->isEmpty());
    if (const auto success = last("x-success")) {
        // Strict mode makes a malformed address invalid instead of repairing it. A relative one is
        // turned down too, as it has no scheme to open it with.
        const QUrl callback(*success, QUrl::StrictMode);
        // Reporting back opens the URL: never a file of this machine.
        if (callback.isValid() && !callback.isRelative() && callback.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0
            && success->size() <= 8192)
            payload.successCallbackComponents = callback;
        else
            ignore("x-success");
    }
    return payload;
}

// Values the payload lacks leave the task as it was. An invalid date stands for "not given", while
// the optionals keep "flag=false" and an estimate of 0 apart from a missing value, so both of
// those are set.
void VLMAddURLPayload::updateTask(VLMTask* task) const
{
    if (!task || task->hasBeenDeletedOrInvalidated())
        return;
    if (name)
        task->setName(*name);
    if (note)
        task->setNote(*note);
    if (dueDate.isValid())
        task->setDateDue(dueDate);
    if (deferDate.isValid())
        task->setDateToStart(deferDate);
    if (plannedDate.isValid())
        task->setDatePlanned(plannedDate);
    if (flagged)
        task->setFlagged(*flagged);
    if (estimatedMinutes)
        task->setEstimatedMinutes(*estimatedMinutes);
    // The payload holds plain pointers it does not own, and time may pass between parsing and this
    // call. So tags and the project are checked again here, and any that were deleted or belong to
    // another editing context than the task's are left out.
    std::vector<VLMContext*> sameDatabase;
    for (VLMContext* tag : tags)
        if (tag && !tag->hasBeenDeletedOrInvalidated() && tag->editingContext() == task->editingContext())
            sameDatabase.push_back(tag);
    if (!sameDatabase.empty())
        task->addTags(sameDatabase);
    if (project && !project->hasBeenDeletedOrInvalidated() && project->editingContext() == task->editingContext()
        && project->task())
        task->setAssignedProjectTask(project->task());
}

// ---- object links ----

std::optional<VLMObjectLinkPayload> VLMURLParser::payloadFromObjectLinkURL(const QUrl& url, const VLMXMLDataStore*,
                                                                           platform::Error* outError)
{
    // VLMParseObjectLink does the checking and fills outError. The store is not consulted here;
    // whether the link fits the database is decided in resolveObjectsUsingDataStore.
    const std::optional<VLMObjectLink> link = VLMParseObjectLink(url, outError);
    if (!link)
        return std::nullopt;
    VLMObjectLinkPayload payload;
    payload.requestedEntityName = link->entityName();
    payload.requestedNames = {link->identifier};
    payload.databaseIdentifier = link->databaseIdentifier;
    payload.search = link->search;
    return payload;
}

std::optional<std::vector<TDOObject*>> VLMObjectLinkPayload::resolveObjectsUsingDataStore(const VLMXMLDataStore* store,
                                                                                          platform::Error* outError) const
{
    const VLMEditingContext* context = store ? store->editingContext() : nullptr;
    if (!context) {
        platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorNotConnected,
                                                           VLMTr::tr("No database is open to show the linked item.")));
        return std::nullopt;
    }
    // Checked before any lookup, so a link to another database is reported as such and not as a
    // missing item. A link without an identifier skips the test.
    if (!databaseIdentifier.isEmpty() && databaseIdentifier != store->rootTransactionIdentifier()) {
        platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorLinkOtherDatabase,
                                                           VLMTr::tr("The link is to an item of another database.")));
        return std::nullopt;
    }
    // Identifiers that find nothing, or find a deleted object, are passed over. The call fails
    // only when none is left, so a caller may get fewer objects than requestedNames holds, in the
    // same order.
    std::vector<TDOObject*> found;
    for (const QString& identifier : requestedNames) {
        TDOObject* object = context->objectWithPersistentIdentifier(requestedEntityName, identifier);
        if (object && !object->hasBeenDeletedOrInvalidated())
            found.push_back(object);
    }
    if (found.empty()) {
        platform::setError(outError,
                           platform::Error(VLMErrorDomain, VLMErrorLinkedObjectMissing,
                                           {{platform::LocalizedDescriptionKey,
                                             VLMTr::tr("There is no item with the identifier given in the link.")},
                                            {TDOCausedByMissingObjectKey, true}}));
        return std::nullopt;
    }
    return found;
}
