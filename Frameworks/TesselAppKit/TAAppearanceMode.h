#pragma once
// The appearance the application draws in, light or dark: the desktop's
// (told by whoever watches the desktop's colour scheme), unless the
// application chose one of its own. Colours that come in a light and a dark
// variant resolve in the current drawing appearance: the effective one,
// unless a DrawingScope says otherwise while a change is being announced.
//
// A black interface is a dark appearance drawn with darker colours; which
// colours is the product's colour theme's business, not this one's.

#include "Platform/ObservationToken.h"

#include <QString>
#include <functional>
#include <optional>

enum class TAAppearanceName { Light, Dark };

// Posted (no object) after the effective appearance changed, for those that
// cache colours resolved in it.
inline const QString TAAppearanceValuesDidChangeNotification = QStringLiteral("TAAppearanceValuesDidChangeNotification");

class TAAppearanceMode {
public:
    using Observer = std::function<void(TAAppearanceName effectiveAppearance)>;

    // The desktop's appearance; light until someone says otherwise.
    static TAAppearanceName systemAppearance();
    static void setSystemAppearance(TAAppearanceName appearance);

    // The application's own choice; none follows the desktop.
    static std::optional<TAAppearanceName> applicationAppearance();
    static void setApplicationAppearance(std::optional<TAAppearanceName> appearance);

    // What windows draw in: the application's choice, else the desktop's.
    static TAAppearanceName effectiveAppearance();
    static bool isDark() { return currentDrawingAppearance() == TAAppearanceName::Dark; }

    // Called, and TAAppearanceValuesDidChangeNotification posted, after the
    // effective appearance changed; a change of either input that leaves it
    // as it was calls nobody.
    [[nodiscard]] static platform::ObservationToken addEffectiveAppearanceObserver(Observer observer);

    // The appearance colours resolve in now.
    static TAAppearanceName currentDrawingAppearance();

    // Makes `appearance` the current drawing appearance for its lifetime; scopes nest.
    class DrawingScope {
    public:
        explicit DrawingScope(TAAppearanceName appearance);
        ~DrawingScope();
        DrawingScope(const DrawingScope&) = delete;
        DrawingScope& operator=(const DrawingScope&) = delete;
    };

    // Back to a light desktop, no choice of the application's, no scopes; the
    // observers hear it as any change (tests).
    static void resetForTesting();
};
