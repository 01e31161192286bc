#pragma once
// The foundation library's translation helper: the words its date and
// time-span formatters write and read ("Today", "%n hour(s)") go through
// VLFoundationTr::tr, context "TesselFoundation". Qt Core only.

#include <QCoreApplication>

struct VLFoundationTr {
    Q_DECLARE_TR_FUNCTIONS(TesselFoundation)
};
