#pragma once
// Checks one transaction file on its own, to tell what is wrong with a
// database that does not open (a damaged transaction): it reads, parses and
// inspects the file without replaying it.

#include "Platform/Error.h"

#include <QString>

enum VLMXMLDataStoreValidatorCheck : unsigned {
    // Well-formed and parseable; only known elements, entities and
    // attributes; identifiers that are safe to use (transaction identifiers
    // name files); parents named, and present when the file is in a package.
    VLMXMLDataStoreValidatorCheckCorruptTransaction = 1,
};

class VLMXMLDataStoreValidator {
public:
    // True when the file passes the checks in `checks`; otherwise false with
    // an error in VLMErrorDomain whose description names the file and the
    // first problem found (VLMErrorFilePathKey holds the path).
    static bool validateTransactionAtPath(const QString& path, unsigned checks, platform::Error* outError);
};
