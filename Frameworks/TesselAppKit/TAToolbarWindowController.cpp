/*
 * Supplies a window's toolbar with items, acting as the toolbar's delegate. When the window loads,
 * a toolbar is made and attached; its requests for identifiers and items are then answered from a
 * named configuration or from registered helpers. Configurations and helpers sit in process-wide
 * registries shared by all controllers, so they should be registered before the toolbars that need
 * them are loaded.
 */
#include "TesselAppKit/TAToolbarWindowController.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcToolbar, "velloc.tesselappkit.toolbar")

namespace {

// Holds both the configurations registered in code and those parsed from resources, by name.
QHash<QString, QVariantMap>& configurations()
{
    static QHash<QString, QVariantMap> map;
    return map;
}

std::vector<std::unique_ptr<TAToolbarHelper>>& helpers()
{
    static std::vector<std::unique_ptr<TAToolbarHelper>> list;
    return list;
}

TAToolbarHelper* helperForIdentifier(const QString& identifier)
{
    // The first registered helper whose prefix matches wins, so order matters when prefixes
    // overlap. An empty prefix is skipped because startsWith() would match it against every
    // identifier.
    for (auto& helper : helpers())
        if (!helper->templateItemIdentifier().isEmpty() && identifier.startsWith(helper->templateItemIdentifier()))
            return helper.get();
    return nullptr;
}

QIcon imageNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    // Resource and absolute paths are loaded directly; a bare name such as "list-add" is looked up
    // in the icon theme.
    if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('/')))
        return QIcon(name);
    return QIcon::fromTheme(name);
}

} // namespace

TAToolbarWindowController::TAToolbarWindowController(platform::Window* window, QObject* parent)
    : platform::WindowController(window, parent)
{
}

TAToolbarWindowController::~TAToolbarWindowController()
{
    // A toolbar still pointing here would call a destroyed delegate. One that has since been given
    // another delegate is left alone.
    if (platform::Toolbar* t = toolbar(); t && t->delegate() == this)
        t->setDelegate(nullptr);
}

void TAToolbarWindowController::registerToolbarConfiguration(const QString& name, const QVariantMap& configuration)
{
    // Replaces an earlier entry of that name, including one cached from a resource; toolbars
    // already built are not refreshed.
    configurations().insert(name, configuration);
}

QVariantMap TAToolbarWindowController::toolbarConfiguration(const QString& name)
{
    auto it = configurations().constFind(name);
    if (it != configurations().constEnd())
        return *it;
    QFile file(QStringLiteral(":/toolbars/%1.json").arg(name));
    // Failures are not cached, so a later call tries the resource again.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcToolbar, "Toolbar configuration %s is not readable: %s", qPrintable(name), qPrintable(error.errorString()));
        return {};
    }
    const QVariantMap map = doc.object().toVariantMap();
    configurations().insert(name, map);
    return map;
}

void TAToolbarWindowController::registerToolbarHelper(TAToolbarHelper* helper)
{
    // The registry's unique_ptr takes ownership, so a helper must be allocated with new,
    // registered only once and not deleted by the caller.
    if (helper)
        helpers().emplace_back(helper);
}

platform::Toolbar* TAToolbarWindowController::toolbar() const
{
    auto* self = const_cast<TAToolbarWindowController*>(this);
    // Null until the window is loaded, so callers must check the result.
    return isWindowLoaded() ? self->window()->toolbar() : nullptr;
}

void TAToolbarWindowController::windowDidLoad()
{
    platform::WindowController::windowDidLoad();
    auto* t = makeToolbar();
    t->setDisplayMode(defaultToolbarDisplayMode());
    window()->setToolbar(t);
    // The delegate is set last, so by the time this controller is asked for items the toolbar has
    // its display mode and is on the window.
    t->setDelegate(this);
}

platform::ToolbarItem* TAToolbarWindowController::configuredItem(const QString& identifier) const
{
    const QVariantMap items = toolbarConfiguration(toolbarConfigurationName()).value(QStringLiteral("items")).toMap();
    // An identifier without an entry gives no item, whereas an empty entry still gives one, with
    // empty texts and tag 0.
    if (!items.contains(identifier))
        return nullptr;
    const QVariantMap d = items.value(identifier).toMap();
    // The texts a person reads are translated in the configuration's context
    // ("Toolbar" unless it names one); the area that ships the configuration
    // lists them with QT_TRANSLATE_NOOP so the catalogue has them.
    const QByteArray context = toolbarConfiguration(toolbarConfigurationName())
                                   .value(QStringLiteral("translationContext"), QStringLiteral("Toolbar"))
                                   .toString()
                                   .toUtf8();
    // Looks up one text of the item and translates it; a missing or empty one stays empty without
    // consulting the catalogue.
    const auto text = [&](const char* key) {
        const QString source = d.value(QLatin1String(key)).toString();
        return source.isEmpty() ? source : QCoreApplication::translate(context.constData(), source.toUtf8().constData());
    };
    auto* item = new platform::ToolbarItem(identifier);
    item->setLabel(text("label"));
    item->setPaletteLabel(text("paletteLabel"));
    item->setToolTip(text("toolTip"));
    item->setImage(imageNamed(d.value(QStringLiteral("image")).toString()));
    item->setAction(d.value(QStringLiteral("action")).toString());
    item->setTag(d.value(QStringLiteral("tag")).toInt());
    return item;
}

platform::ToolbarItem* TAToolbarWindowController::toolbarItemForItemIdentifier(platform::Toolbar* toolbar, const QString& identifier,
                                                                               bool willBeInserted)
{
    // A matching helper has the final say: if it returns null, the configuration is not tried,
    // even when it lists the same identifier.
    if (TAToolbarHelper* helper = helperForIdentifier(identifier)) {
        platform::ToolbarItem* item = helper->itemForIdentifier(identifier, willBeInserted);
        if (item)
            helper->finishSetupForToolbarItem(item, toolbar, willBeInserted);
        return item;
    }
    return configuredItem(identifier);
}

QStringList TAToolbarWindowController::toolbarDefaultItemIdentifiers(platform::Toolbar*)
{
    return toolbarConfiguration(toolbarConfigurationName()).value(QStringLiteral("defaultItemIdentifiers")).toStringList();
}

QStringList TAToolbarWindowController::toolbarAllowedItemIdentifiers(platform::Toolbar* toolbar)
{
    const QVariantMap configuration = toolbarConfiguration(toolbarConfigurationName());
    QStringList allowed = configuration.value(QStringLiteral("allowedItemIdentifiers")).toStringList();
    // A configuration that names only defaults allows exactly those, plus what the helpers add.
    if (allowed.isEmpty())
        allowed = toolbarDefaultItemIdentifiers(toolbar);
    // Helper identifiers follow in registration order, skipping duplicates: allowed "A", "B" with
    // a helper offering "B", "C" gives "A", "B", "C".
    for (auto& helper : helpers())
        for (const QString& id : helper->allowedItemIdentifiers())
            if (!allowed.contains(id))
                allowed.append(id);
    return allowed;
}
