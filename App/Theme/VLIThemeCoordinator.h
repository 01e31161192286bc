#pragma once
// The one place that knows the two choices that make up the current theme:
// the content base font (from whose size every interface font and spacing is
// derived) and the interface style (automatic, light, dark or black). It
// keeps the last value of each it announced, writes the base font back to its
// preference, sets the application's appearance for the style, and tells its
// two delegates before and after each change: the font-collection delegate
// (the font registry) of the base font, the colour-palette delegate (the
// themed appearance) of the style and of changes of the desktop's own
// appearance.
//
// Message order for a base-font change: font will-change, preference written,
// font did-change. For a style change: palette will-change, the application's
// appearance and palette set, palette did-change, sent while the new
// appearance is the drawing appearance so that colours resolve in it. A
// change of the desktop's appearance while the style is automatic: the
// palette set, then palette did-change only.

#include "Platform/ObservationToken.h"
#include "TesselAppKit/TAAppearanceMode.h"
#include "TesselAppKit/TAFontDescriptor.h"
#include "VellocUI/VellocAppearanceUserInterfaceStyle.h"

#include <QObject>
#include <optional>

class VLPreference;

namespace velloc {

class VLIThemeCoordinator;

// Every message is optional: the defaults do nothing. A delegate that goes
// away is forgotten by every coordinator (they hold their delegates weakly).
class VLIThemeCoordinatorDelegate {
public:
    virtual ~VLIThemeCoordinatorDelegate();
    virtual void themeContentBaseFontDescriptorWillChangeWithTheme(VLIThemeCoordinator* /*theme*/, const TAFontDescriptor& /*toValue*/) {}
    virtual void themeContentBaseFontDescriptorDidChangeWithTheme(VLIThemeCoordinator* /*theme*/) {}
    virtual void themeColorPaletteWillChangeWithTheme(VLIThemeCoordinator* /*theme*/) {}
    virtual void themeColorPaletteDidChangeWithTheme(VLIThemeCoordinator* /*theme*/) {}
};

inline const QString VLIContentBaseFontPreferenceKey = QStringLiteral("VLIContentBaseFont");
inline const QString UserInterfaceStylePreferenceKey = QStringLiteral("UserInterfaceStyle");

class VLIThemeCoordinator : public QObject {
    Q_OBJECT
public:
    // Reads both preferences and sets the application's appearance for the
    // stored style; no delegate exists yet, so none is told.
    VLIThemeCoordinator();
    ~VLIThemeCoordinator() override;

    // The installed one (the composition root's), else one made on first use
    // and kept for the process.
    static VLIThemeCoordinator* sharedCoordinator();
    static void setSharedCoordinator(VLIThemeCoordinator* coordinator);

    // A delegate serves one coordinator: setting it here takes it from any other.
    VLIThemeCoordinatorDelegate* fontCollectionDelegate() const { return fontCollectionDelegate_; }
    void setFontCollectionDelegate(VLIThemeCoordinatorDelegate* delegate);
    VLIThemeCoordinatorDelegate* colorPaletteDelegate() const { return colorPaletteDelegate_; }
    void setColorPaletteDelegate(VLIThemeCoordinatorDelegate* delegate);

    // ---- the content base font ----
    const TAFontDescriptor& contentBaseFontDescriptor() const { return lastPostedContentBaseFontDescriptor_; }
    const TAFontDescriptor& lastPostedContentBaseFontDescriptor() const { return lastPostedContentBaseFontDescriptor_; }
    // Clamps the size to 9 to 48 points; a descriptor equal to the last one
    // announced changes nothing; else stores, announces and writes it.
    void setContentBaseFontDescriptor(const TAFontDescriptor& descriptor);
    static constexpr double MinimumContentBaseFontSize = 9;
    static constexpr double MaximumContentBaseFontSize = 48;

    // ---- the interface style ----
    VellocAppearanceUserInterfaceStyle userInterfaceStyle() const { return lastPostedUserInterfaceStyle_; }
    VellocAppearanceUserInterfaceStyle lastPostedUserInterfaceStyle() const { return lastPostedUserInterfaceStyle_; }
    void setUserInterfaceStyle(VellocAppearanceUserInterfaceStyle style);
    // The appearance the stored style sets; none for automatic.
    std::optional<TAAppearanceName> associatedSystemAppearance() const;

    // The desktop's set of fonts changed (also connected to Qt's notice):
    // after a burst of notices settles for 0.1 s, the stored values are read
    // again and whatever differs from what was announced is announced.
    void availableFontsDidChange();
    int countOfFontChangeNotificationsReceived() const { return countOfFontChangeNotificationsReceived_; }
    // The VLIContentBaseFont preference changed (a reset, another process).
    void contentBaseFontSizePreferenceDidChange();

    // The preferences, registered with their defaults on first use.
    static VLPreference* contentBaseFontPreference();
    static VLPreference* userInterfaceStylePreference();
    // The registered default of the base font: the desktop's general font.
    static TAFontDescriptor defaultContentBaseFontDescriptor();
    // What the base-font preference holds. A value that is no font descriptor
    // (malformed, or written by something else) is outside input: it is
    // logged and the registered default used instead.
    static TAFontDescriptor storedContentBaseFontDescriptor();
    static VellocAppearanceUserInterfaceStyle storedUserInterfaceStyle();

private:
    static TAFontDescriptor clamped(const TAFontDescriptor& descriptor);
    // The application's appearance for a style, and its palette installed.
    void applyApplicationAppearance(VellocAppearanceUserInterfaceStyle style);
    TAAppearanceName drawingAppearanceForStyle(VellocAppearanceUserInterfaceStyle style) const;
    void systemAppearanceDidChange();
    void reloadFromPreferences();

    VLIThemeCoordinatorDelegate* fontCollectionDelegate_ = nullptr;
    VLIThemeCoordinatorDelegate* colorPaletteDelegate_ = nullptr;
    TAFontDescriptor lastPostedContentBaseFontDescriptor_;
    VellocAppearanceUserInterfaceStyle lastPostedUserInterfaceStyle_ = VellocAppearanceUserInterfaceStyle::Automatic;
    int countOfFontChangeNotificationsReceived_ = 0;
    bool settingApplicationAppearance_ = false;
    platform::ObservationToken systemAppearanceObserver_;
    platform::ObservationToken contentBaseFontObserver_;

    friend class VLIThemeCoordinatorDelegate;
};

} // namespace velloc
