#pragma once
// The outliner trees' translation helper: the descriptions of the errors their
// editing operations report go through BKTr::tr, context "BKDataTypes". Qt
// Core only, so the trees stay headless.

#include <QCoreApplication>

struct BKTr {
    Q_DECLARE_TR_FUNCTIONS(BKDataTypes)
};
