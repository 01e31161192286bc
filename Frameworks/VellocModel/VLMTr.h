#pragma once
// The model's translation helper: the descriptions of its errors, undo action
// names and the display strings it makes (untitled names, counts) go through
// VLMTr::tr, context "VellocModel". Qt Core only, so the model stays headless;
// identifiers, keys, XML and log lines never go through it.

#include <QCoreApplication>

struct VLMTr {
    Q_DECLARE_TR_FUNCTIONS(VellocModel)
};
