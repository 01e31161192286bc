// The Controller's Forecast tag toggle and its interface sounds.

#include "App/Controller.h"

#include "App/Tr.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace velloc {

// ---- the Forecast tag ----

VLMContext* Controller::blessedTagForEditingContext(TDOEditingContext* editingContext)
{
    auto* context = dynamic_cast<VLMEditingContext*>(editingContext);
    return context ? context->blessedTag() : nullptr;
}

bool Controller::shouldAddTag(VLMContext* tag, const std::vector<VLMTask*>& tasks)
{
    if (!tag)
        return false;
    for (VLMTask* task : tasks)
        if (task && !task->isDeleted() && !task->tags().contains(tag))
            return true;
    return false;
}

QString Controller::toggleBlessedTagMenuItemTitleForTasks(const std::vector<VLMTask*>& tasks)
{
    VLMContext* tag = tasks.empty() || !tasks.front() ? nullptr : blessedTagForEditingContext(tasks.front()->editingContext());
    if (!tag || shouldAddTag(tag, tasks))
        return Tr::tr("Apply Forecast Tag");
    return Tr::tr("Remove Forecast Tag");
}

void Controller::toggleBlessedTagOnTasks(const std::vector<VLMTask*>& tasks)
{
    if (tasks.empty() || !tasks.front())
        return;
    if (VLMContext* tag = blessedTagForEditingContext(tasks.front()->editingContext()))
        toggleTag(tag, tasks);
}

void Controller::toggleTag(VLMContext* tag, const std::vector<VLMTask*>& tasks)
{
    if (!tag || tag->isDeleted())
        return;
    // The Forecast tag of the tag's own database: a tag of another database
    // never lands on these actions.
    VLMContext* blessed = blessedTagForEditingContext(tag->editingContext());
    if (blessed)
        tag = blessed;
    const bool add = shouldAddTag(tag, tasks);
    for (VLMTask* task : tasks) {
        if (!task || task->isDeleted() || task->editingContext() != tag->editingContext())
            continue;
        const bool has = task->tags().contains(tag);
        if (add && !has)
            VLMTaskToTag::addTagsToTask({tag}, task);
        else if (!add && has)
            VLMTaskToTag::removeTagsFromTask({tag}, task);
    }
}

// ---- interface sounds ----
//
// Whether sounds play is the desktop's event-sounds setting:
// - GNOME and the desktops built on its settings: org.gnome.desktop.sound
//   "event-sounds" (read with the gsettings tool; its schema's default is on);
// - KDE Plasma: kdeglobals [Sounds] Enable (on when the key is missing, as
//   Plasma itself reads it);
// - any other desktop, or one whose setting cannot be read: off. Nothing
//   asked for sounds there, so none are played.
// The sound is a name of the freedesktop sound theme (the desktop's theme,
// the themes it inherits, then "freedesktop"), or an absolute path to a
// sound file. It is played by the desktop's sound server tool (pw-play, then
// paplay; aplay for WAV files only), started detached with the file as its
// one argument; with no such tool, or no such sound, nothing plays.

namespace {

std::function<std::optional<bool>()>& audioReaderForTesting()
{
    static std::function<std::optional<bool>()> reader;
    return reader;
}

std::function<void(const QString&)>& soundPlayerForTesting()
{
    static std::function<void(const QString&)> player;
    return player;
}

std::optional<QString> gsettingsValue(const QString& schema, const QString& key)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(tool, {QStringLiteral("get"), schema, key});
    if (!process.waitForFinished(1000)) {
        process.kill();
        process.waitForFinished(100);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::optional<bool> kdeEventSoundsEnabled()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (!desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
    if (path.isEmpty())
        return true;
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(QStringLiteral("Sounds/Enable"), true).toBool();
}

std::optional<bool> desktopEventSoundsEnabled()
{
    if (std::optional<bool> kde = kdeEventSoundsEnabled())
        return kde;
    const std::optional<QString> value = gsettingsValue(QStringLiteral("org.gnome.desktop.sound"), QStringLiteral("event-sounds"));
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QString soundThemeName()
{
    std::optional<QString> value = gsettingsValue(QStringLiteral("org.gnome.desktop.sound"), QStringLiteral("theme-name"));
    if (!value)
        return {};
    QString name = *value;
    // gsettings prints strings quoted.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Names of themes and sounds are single path components.
bool isSafeName(const QString& name)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return safe.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

QStringList soundDataDirectories()
{
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("sounds"),
                                     QStandardPaths::LocateDirectory);
}

QStringList themeChain(const QString& theme, const QStringList& roots)
{
    QStringList chain;
    QStringList pending{theme};
    while (!pending.isEmpty() && chain.size() < 8) {
        const QString name = pending.takeFirst();
        if (!isSafeName(name) || chain.contains(name))
            continue;
        chain.append(name);
        for (const QString& root : roots) {
            const QString index = root + QLatin1Char('/') + name + QStringLiteral("/index.theme");
            if (!QFileInfo::exists(index))
                continue;
            QSettings settings(index, QSettings::IniFormat);
            const QVariant inherits = settings.value(QStringLiteral("Sound Theme/Inherits"));
            const QStringList parents =
                inherits.typeId() == QMetaType::QStringList ? inherits.toStringList() : inherits.toString().split(QLatin1Char(','));
            for (const QString& parent : parents)
                if (!parent.trimmed().isEmpty())
                    pending.append(parent.trimmed());
            break;
        }
    }
    if (!chain.contains(QStringLiteral("freedesktop")))
        chain.append(QStringLiteral("freedesktop"));
    return chain;
}

QString playerForFile(const QString& file)
{
    for (const char* tool : {"pw-play", "paplay"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (!path.isEmpty())
            return path;
    }
    if (file.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return QStandardPaths::findExecutable(QStringLiteral("aplay"));
    return {};
}

} // namespace

void Controller::setUIAudioEnabledReaderForTesting(std::function<std::optional<bool>()> reader)
{
    audioReaderForTesting() = std::move(reader);
}

void Controller::setUISoundPlayerForTesting(std::function<void(const QString&)> player)
{
    soundPlayerForTesting() = std::move(player);
}

bool Controller::uiAudioEnabled()
{
    const std::optional<bool> enabled = audioReaderForTesting() ? audioReaderForTesting()() : desktopEventSoundsEnabled();
    return enabled.value_or(false);
}

QString Controller::soundFileForName(const QString& name)
{
    if (QDir::isAbsolutePath(name)) {
        const QFileInfo info(name);
        return info.isFile() && info.isReadable() ? info.absoluteFilePath() : QString();
    }
    if (!isSafeName(name))
        return {};
    const QStringList roots = soundDataDirectories();
    const QString theme = soundThemeName();
    for (const QString& themeName : themeChain(theme.isEmpty() ? QStringLiteral("freedesktop") : theme, roots)) {
        for (const QString& root : roots) {
            for (const char* extension : {".oga", ".ogg", ".wav"}) {
                const QString path =
                    root + QLatin1Char('/') + themeName + QStringLiteral("/stereo/") + name + QString::fromLatin1(extension);
                if (QFileInfo(path).isFile())
                    return path;
            }
        }
    }
    return {};
}

void Controller::playUISoundFromPreferenceKey(const QString& key)
{
    if (key.isEmpty() || !uiAudioEnabled())
        return;
    const QString name = VLPreference::preferenceForKey(key, QString())->stringValue().trimmed();
    if (name.isEmpty())
        return;
    const QString file = soundFileForName(name);
    if (file.isEmpty())
        return;
    if (soundPlayerForTesting()) {
        soundPlayerForTesting()(file);
        return;
    }
    const QString player = playerForFile(file);
    if (!player.isEmpty())
        QProcess::startDetached(player, {file});
}

} // namespace velloc
