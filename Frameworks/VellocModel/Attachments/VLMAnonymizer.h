#pragma once
// Writes a copy of a database that keeps its structure and drops its
// contents, so a database that misbehaves can be looked at without its
// owner's text. Kept: every object with its identifier, its place (folders,
// projects, groups, tags and their order), dates, flags, statuses, project
// types, repetition and review rules, estimates, alarms, the tag
// assignments, attachment sizes and the capabilities. Replaced by text of the
// same shape (each letter by "x" or "X", each digit by "0", other characters
// outside ASCII punctuation and white space by "x"): names, notes (plain and
// styled, with linked files' paths and link targets), tag location names,
// perspective names, attachment names and every text inside perspective and
// database settings. Tag coordinates become 0. Attachment files are written
// empty (shared files stay shared).
//
// The source is only read. The copy is built beside the destination and
// moved into place whole; a destination that exists is refused.

#include "Platform/Error.h"

#include <QString>

enum VLMAnonymizerErrorCode : int {
    VLMErrorAnonymizeFailed = 76, // the destination exists or cannot be written, or the source cannot be read
};

class VLMAnonymizer {
public:
    // Paths or file: URLs.
    VLMAnonymizer(const QString& sourceURL, const QString& destinationURL);

    bool anonymize(platform::Error* outError = nullptr);

    // The shape-keeping replacement of a text.
    static QString anonymizedString(const QString& text);

private:
    QString source_;
    QString destination_;
};
