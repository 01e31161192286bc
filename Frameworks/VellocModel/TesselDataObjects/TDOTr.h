#pragma once
// The data objects' translation helper: the descriptions of the editing
// context's validation errors go through TDOTr::tr, context
// "TesselDataObjects". Its own, as this folder builds on nothing else of the model.

#include <QCoreApplication>

struct TDOTr {
    Q_DECLARE_TR_FUNCTIONS(TesselDataObjects)
};
