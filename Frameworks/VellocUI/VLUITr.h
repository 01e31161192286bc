#pragma once
// VellocUI's translation helper: the texts of the shared views (the welcome
// view, the database manager) go through VLUITr::tr, context "VellocUI".

#include <QCoreApplication>

struct VLUITr {
    Q_DECLARE_TR_FUNCTIONS(VellocUI)
};
