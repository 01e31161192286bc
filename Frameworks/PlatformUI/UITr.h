#pragma once
// The application framework's translation helper: its standard texts (menu
// item titles, alert buttons, document errors) and TesselAppKit's go through
// platform::UITr::tr, context "PlatformUI".

#include <QCoreApplication>

namespace platform {

struct UITr {
    Q_DECLARE_TR_FUNCTIONS(PlatformUI)
};

} // namespace platform
