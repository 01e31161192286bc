#pragma once
// The core services' translation helper: the descriptions of their errors
// (files that cannot be read or saved, damaged settings) go through
// platform::Tr::tr, context "Platform". Qt Core only.

#include <QCoreApplication>

namespace platform {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(Platform)
};

} // namespace platform
