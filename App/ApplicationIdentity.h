#pragma once
// Who the application is to the desktop: the id its .desktop file, its D-Bus
// name and the software centre know it by, and where a person finds help.

#include <QString>

namespace velloc {

// Reverse-DNS, as the desktop entry and D-Bus activation specifications want.
inline const QString ApplicationId = QStringLiteral("org.velloc.Velloc");
// The D-Bus object path that goes with ApplicationId.
inline const QString ApplicationObjectPath = QStringLiteral("/org/velloc/Velloc");
inline const QString ProjectPageURL = QStringLiteral("https://velloc.org/");
inline const QString SupportMailAddress = QStringLiteral("support@velloc.org");

} // namespace velloc
