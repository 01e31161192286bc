#pragma once
// The application's translation helper: every text a person reads in App/
// (alerts, error descriptions, window titles, document type names) goes
// through Tr::tr, context "Velloc". Identifiers, keys and log lines never do.

#include <QCoreApplication>

namespace velloc {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(Velloc)
};

} // namespace velloc
