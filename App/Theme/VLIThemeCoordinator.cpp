/*
 * Holds the current content base font and interface style, and tells one delegate per role when
 * they change. Font changes from a caller, from the preference or from a reload meet in one
 * setter, which clamps, compares with the last posted value, stores, and then announces around the
 * preference write. Style changes have a setter of the same shape that switches the application's
 * appearance between the two messages. The last posted values are what stop repeats and loops: a
 * setter given the value already posted returns without a message. Changes in the available fonts
 * are gathered for a moment before the preferences are read again.
 */
#include "App/Theme/VLIThemeCoordinator.h"

#include "App/Tr.h"
#include "Platform/RunLoop.h"
#include "TesselBase/TBLoadAction.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocUI/VLUIColor.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcTheme, "velloc.theme")

namespace velloc {

namespace {

// Null means that no coordinator has been put in place, and sharedCoordinator() uses the one it
// makes itself.
VLIThemeCoordinator*& installed()
{
    static VLIThemeCoordinator* coordinator = nullptr;
    return coordinator;
}

// Every live coordinator, so that a delegate going away is forgotten by all.
QList<VLIThemeCoordinator*>& liveCoordinators()
{
    // Allocated and never freed, so that a delegate destroyed during exit can still walk the list.
    static QList<VLIThemeCoordinator*>* const coordinators = new QList<VLIThemeCoordinator*>;
    return *coordinators;
}

VLPreferenceEnumeration userInterfaceStyleEnumeration()
{
    VLPreferenceEnumeration e;
    e.defaultValue = int(VellocAppearanceUserInterfaceStyle::Automatic);
    e.entries = {
        {0, QStringLiteral("automatic"), Tr::tr("Automatic", "Appearance Settings: Color Palette option")},
        {1, QStringLiteral("light"), Tr::tr("Light", "Appearance Settings: Color Palette option")},
        {2, QStringLiteral("dark"), Tr::tr("Dark", "Appearance Settings: Color Palette option")},
        {3, QStringLiteral("black"), Tr::tr("Black", "Appearance Settings: Color Palette option")},
    };
    return e;
}

} // namespace

// Calls the accessors for their effect: each fills its function static on the first call, and the
// results are not needed here.
TB_LOAD_ACTION(ThemeCoordinatorPreferences)
{
    VLIThemeCoordinator::contentBaseFontPreference();
    VLIThemeCoordinator::userInterfaceStylePreference();
}

// Clears both roles separately, as one object may be font delegate and palette delegate, even of
// different coordinators.
VLIThemeCoordinatorDelegate::~VLIThemeCoordinatorDelegate()
{
    for (VLIThemeCoordinator* coordinator : liveCoordinators()) {
        if (coordinator->fontCollectionDelegate_ == this)
            coordinator->fontCollectionDelegate_ = nullptr;
        if (coordinator->colorPaletteDelegate_ == this)
            coordinator->colorPaletteDelegate_ = nullptr;
    }
}

// The last posted values are set before the observers are added, so that the first callback has
// something real to compare with. No delegate exists yet, so the starting values are not
// announced.
VLIThemeCoordinator::VLIThemeCoordinator()
{
    liveCoordinators().append(this);
    lastPostedContentBaseFontDescriptor_ = clamped(storedContentBaseFontDescriptor());
    lastPostedUserInterfaceStyle_ = storedUserInterfaceStyle();
    // The cast gives null when there is no application or it is not a GUI one; the coordinator
    // then works without notices of font changes.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::fontDatabaseChanged, this, &VLIThemeCoordinator::availableFontsDidChange);
    contentBaseFontObserver_ = VLPreference::addObserverForPreference(contentBaseFontPreference(), [this](VLPreference*) {
        contentBaseFontSizePreferenceDidChange();
    });
    systemAppearanceObserver_ = TAAppearanceMode::addEffectiveAppearanceObserver([this](TAAppearanceName) {
        if (!settingApplicationAppearance_)
            systemAppearanceDidChange();
    });
    applyApplicationAppearance(lastPostedUserInterfaceStyle_);
}

// Leaving the list matters because delegate destructors write to each coordinator in it. Clearing
// the installed pointer sends sharedCoordinator() back to the one made on first use.
VLIThemeCoordinator::~VLIThemeCoordinator()
{
    liveCoordinators().removeAll(this);
    if (installed() == this)
        installed() = nullptr;
}

VLIThemeCoordinator* VLIThemeCoordinator::sharedCoordinator()
{
    if (installed())
        return installed();
    // Kept for the process, never destroyed at exit, when what it observes may be gone.
    static VLIThemeCoordinator* const madeOnFirstUse = new VLIThemeCoordinator;
    return madeOnFirstUse;
}

// Stores the pointer and takes no ownership; the coordinator it replaces is not deleted. Null goes
// back to the one made on first use.
void VLIThemeCoordinator::setSharedCoordinator(VLIThemeCoordinator* coordinator) { installed() = coordinator; }

// A delegate holds this role for one coordinator at a time: setting it here takes it from any
// other, so it does not hear font changes from two sources. Null clears only this coordinator's
// delegate.
void VLIThemeCoordinator::setFontCollectionDelegate(VLIThemeCoordinatorDelegate* delegate)
{
    if (delegate)
        for (VLIThemeCoordinator* other : liveCoordinators())
            if (other != this && other->fontCollectionDelegate_ == delegate)
                other->fontCollectionDelegate_ = nullptr;
    fontCollectionDelegate_ = delegate;
}

// The same rule for the palette role, kept apart from the font role: moving one leaves the other
// where it was.
void VLIThemeCoordinator::setColorPaletteDelegate(VLIThemeCoordinatorDelegate* delegate)
{
    if (delegate)
        for (VLIThemeCoordinator* other : liveCoordinators())
            if (other != this && other->colorPaletteDelegate_ == delegate)
                other->colorPaletteDelegate_ = nullptr;
    colorPaletteDelegate_ = delegate;
}

// ---- preferences ----------------------------------------------------------------

TAFontDescriptor VLIThemeCoordinator::defaultContentBaseFontDescriptor()
{
    return clamped(TAFontDescriptor(QFontDatabase::systemFont(QFontDatabase::GeneralFont)));
}

VLPreference* VLIThemeCoordinator::contentBaseFontPreference()
{
    // A function static, so the default font is worked out once, on the first call.
    static VLPreference* preference =
        VLPreference::preferenceForKey(VLIContentBaseFontPreferenceKey, defaultContentBaseFontDescriptor().propertyList());
    return preference;
}

VLPreference* VLIThemeCoordinator::userInterfaceStylePreference()
{
    static VLPreference* preference = VLPreference::preferenceForKey(UserInterfaceStylePreferenceKey, userInterfaceStyleEnumeration());
    return preference;
}

// Falls back in two steps when the stored value is no font descriptor: first to the preference's
// default, then to a default worked out afresh. The result is not clamped here; the constructor
// and the setter do that.
TAFontDescriptor VLIThemeCoordinator::storedContentBaseFontDescriptor()
{
    VLPreference* preference = contentBaseFontPreference();
    const QVariant stored = preference->objectValue();
    if (auto descriptor = TAFontDescriptor::fromPropertyList(stored))
        return *descriptor;
    qCWarning(lcTheme).noquote() << VLIContentBaseFontPreferenceKey << "holds no font descriptor; using the default font instead of" << stored;
    if (auto descriptor = TAFontDescriptor::fromPropertyList(preference->defaultObjectValue()))
        return *descriptor;
    return defaultContentBaseFontDescriptor();
}

VellocAppearanceUserInterfaceStyle VLIThemeCoordinator::storedUserInterfaceStyle()
{
    return VellocAppearanceUserInterfaceStyleFromValue(userInterfaceStylePreference()->enumeratedValue());
}

// ---- the base font ----------------------------------------------------------------

TAFontDescriptor VLIThemeCoordinator::clamped(const TAFontDescriptor& descriptor)
{
    double size = descriptor.size();
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up at
    // the minimum.
    if (!(size > MinimumContentBaseFontSize))
        size = MinimumContentBaseFontSize;
    if (size > MaximumContentBaseFontSize)
        size = MaximumContentBaseFontSize;
    return descriptor.newFontDescriptorWithSize(size);
}

// Takes a null descriptor as no request. Otherwise the order is: store, will-change, write the
// preference, did-change. During will-change the coordinator already reports the new font while
// the preference still holds the old one.
void VLIThemeCoordinator::setContentBaseFontDescriptor(const TAFontDescriptor& descriptor)
{
    if (descriptor.isNull())
        return;
    const TAFontDescriptor value = clamped(descriptor);
    // Compared after clamping, so asking for a larger size when the font is already at the maximum
    // changes nothing.
    if (value == lastPostedContentBaseFontDescriptor_)
        return;
    lastPostedContentBaseFontDescriptor_ = value;
    if (fontCollectionDelegate_)
        fontCollectionDelegate_->themeContentBaseFontDescriptorWillChangeWithTheme(this, value);
    // The preference's observer then finds the value it announced and does
    // nothing. The default is kept as no value of its own, so that the base
    // font follows the desktop's font until the person chooses another.
    VLPreference* preference = contentBaseFontPreference();
    if (value.propertyList() == preference->defaultObjectValue())
        preference->restoreDefaultValue();
    else
        preference->setObjectValue(value.propertyList());
    // In force until the function returns, so that colours resolved by the delegate in did-change
    // use the appearance of the current style.
    const TAAppearanceMode::DrawingScope drawing(drawingAppearanceForStyle(lastPostedUserInterfaceStyle_));
    if (fontCollectionDelegate_)
        fontCollectionDelegate_->themeContentBaseFontDescriptorDidChangeWithTheme(this);
}

// Also reached by the setter's own write, which matches the last posted value and ends here. A
// value written elsewhere differs and goes through the setter to be clamped and announced.
void VLIThemeCoordinator::contentBaseFontSizePreferenceDidChange()
{
    const TAFontDescriptor stored = storedContentBaseFontDescriptor();
    if (stored != lastPostedContentBaseFontDescriptor_)
        setContentBaseFontDescriptor(stored);
}

// ---- the interface style ----------------------------------------------------------------

std::optional<TAAppearanceName> VLIThemeCoordinator::associatedSystemAppearance() const
{
    switch (lastPostedUserInterfaceStyle_) {
    case VellocAppearanceUserInterfaceStyle::Automatic:
        // Automatic names no appearance of its own, so the caller gets none rather than a guess at
        // the desktop's.
        return std::nullopt;
    case VellocAppearanceUserInterfaceStyle::Light:
        return TAAppearanceName::Light;
    case VellocAppearanceUserInterfaceStyle::Dark:
    case VellocAppearanceUserInterfaceStyle::Black:
        return TAAppearanceName::Dark;
    }
    // Reached only by a value outside the four cases, which is treated like automatic.
    return std::nullopt;
}

// Works from the style passed in, not the stored one. For automatic the answer is whatever
// appearance is current at the time of the call, so it depends on what was applied before.
TAAppearanceName VLIThemeCoordinator::drawingAppearanceForStyle(VellocAppearanceUserInterfaceStyle style) const
{
    switch (style) {
    case VellocAppearanceUserInterfaceStyle::Light:
        return TAAppearanceName::Light;
    case VellocAppearanceUserInterfaceStyle::Dark:
    case VellocAppearanceUserInterfaceStyle::Black:
        return TAAppearanceName::Dark;
    case VellocAppearanceUserInterfaceStyle::Automatic:
        break;
    }
    return TAAppearanceMode::currentDrawingAppearance();
}

void VLIThemeCoordinator::applyApplicationAppearance(VellocAppearanceUserInterfaceStyle style)
{
    // The coordinator's own change is announced by its caller, not again as
    // a change of the desktop's appearance.
    settingApplicationAppearance_ = true;
    switch (style) {
    case VellocAppearanceUserInterfaceStyle::Automatic:
        TAAppearanceMode::setApplicationAppearance(std::nullopt);
        break;
    case VellocAppearanceUserInterfaceStyle::Light:
        TAAppearanceMode::setApplicationAppearance(TAAppearanceName::Light);
        break;
    case VellocAppearanceUserInterfaceStyle::Dark:
    case VellocAppearanceUserInterfaceStyle::Black:
        TAAppearanceMode::setApplicationAppearance(TAAppearanceName::Dark);
        break;
    }
    settingApplicationAppearance_ = false;
    // Needed here because the observer, which would otherwise install the palette through
    // systemAppearanceDidChange(), is held off by the flag above.
    VLUIColor::installApplicationPalette();
}

// Unlike the font setter this leaves the preference alone, and a later reloadFromPreferences()
// returns to the stored style. The style is stored before will-change, so the delegate already
// reads the new one there.
void VLIThemeCoordinator::setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle style)
{
    // Passed through the same conversion as a stored value, so both are compared and kept in the
    // same form.
    style = VellocAppearanceUserInterfaceStyleFromValue(int(style));
    if (style == lastPostedUserInterfaceStyle_)
        return;
    lastPostedUserInterfaceStyle_ = style;
    if (colorPaletteDelegate_)
        colorPaletteDelegate_->themeColorPaletteWillChangeWithTheme(this);
    applyApplicationAppearance(style);
    // Only now, with the new appearance set: for automatic it is the desktop's,
    // and clients that resolve colours in did-change must get the new ones.
    const TAAppearanceMode::DrawingScope drawing(drawingAppearanceForStyle(style));
    if (colorPaletteDelegate_)
        colorPaletteDelegate_->themeColorPaletteDidChangeWithTheme(this);
}

// Sends did-change without a will-change, since the appearance has already switched when the
// observer is called. The last posted style stays as it is.
void VLIThemeCoordinator::systemAppearanceDidChange()
{
    VLUIColor::installApplicationPalette();
    const TAAppearanceMode::DrawingScope drawing(TAAppearanceMode::effectiveAppearance());
    if (colorPaletteDelegate_)
        colorPaletteDelegate_->themeColorPaletteDidChangeWithTheme(this);
}

// ---- fonts installed or removed ----------------------------------------------------------------

void VLIThemeCoordinator::availableFontsDidChange()
{
    // Each notice takes a number and only the newest one acts. Three notices within 0.1 s take 1,
    // 2 and 3; the first two callbacks find the count at 3 and return, and the third reloads once.
    const int notice = ++countOfFontChangeNotificationsReceived_;
    platform::RunLoop::performAfterDelay(0.1, [this, notice] {
        if (countOfFontChangeNotificationsReceived_ != notice)
            return;
        // Reset before the reload, so that a notice arriving during it starts a new count and gets
        // its own reload.
        countOfFontChangeNotificationsReceived_ = 0;
        reloadFromPreferences();
    }, this);
}

// Each setter compares with the value last posted, so a reload that finds both unchanged sends no
// message.
void VLIThemeCoordinator::reloadFromPreferences()
{
    // Announced like any change, so that the registry and the themed
    // appearance never keep values the coordinator no longer reports.
    setContentBaseFontDescriptor(storedContentBaseFontDescriptor());
    setUserInterfaceStyle(storedUserInterfaceStyle());
}

} // namespace velloc
