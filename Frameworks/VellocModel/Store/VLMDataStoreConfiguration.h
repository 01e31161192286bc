#pragma once
// What a store's XML is: its namespace (and that namespace's version), and
// the model version and capabilities this build reads and writes. Another
// configuration is made from it for XML in another namespace (the pasteboard's).

#include "VellocModel/Store/VLMTransaction.h"

#include <QSet>
#include <QString>

struct VLMXMLNamespaceIdentifier {
    QString namespaceURI;
    int versionNumber = 0;
    bool operator==(const VLMXMLNamespaceIdentifier&) const = default;
};

// The first namespace is the one of XML exchanged outside a database
// (pasteboard, exports); the second is the one of the store's transactions.
inline const VLMXMLNamespaceIdentifier XMLNamespaceIdentifierV1{QStringLiteral("urn:velloc:xml:1"), 1};
inline const VLMXMLNamespaceIdentifier XMLNamespaceIdentifierV2{VLMTransactionNamespace, 2};

// The version of the object model this build reads and writes.
inline constexpr int VLMSupportedModelVersion = 1;

class VLMDataStoreConfiguration {
public:
    VLMDataStoreConfiguration() = default; // the store's own: XMLNamespaceIdentifierV2

    const VLMXMLNamespaceIdentifier& namespaceIdentifier() const { return namespace_; }
    int XMLVersion() const { return namespace_.versionNumber; }
    int modelVersion() const { return VLMSupportedModelVersion; }

    // The same configuration for XML in `identifier`'s namespace.
    VLMDataStoreConfiguration newConfigurationWithNamespace(const VLMXMLNamespaceIdentifier& identifier) const
    {
        VLMDataStoreConfiguration copy = *this;
        copy.namespace_ = identifier;
        return copy;
    }

    bool operator==(const VLMDataStoreConfiguration&) const = default;

private:
    VLMXMLNamespaceIdentifier namespace_ = XMLNamespaceIdentifierV2;
};
