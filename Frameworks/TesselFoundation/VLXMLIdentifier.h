#pragma once
// Identifiers of the form the database uses for its objects: 11 characters
// from the URL-safe alphabet A–Z a–z 0–9 - _ (66 random bits), so they can
// stand in XML attributes, URLs and file names unquoted.

#include <QString>

// A fresh identifier from the system's cryptographically secure generator.
QString VLXMLCreateID();

// True for exactly 11 characters of the identifier alphabet.
bool VLXMLCreateIDIsValid(const QString& identifier);
