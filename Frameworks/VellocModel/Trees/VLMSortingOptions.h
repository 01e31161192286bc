#pragma once
// The choices a tree offers by name: each an object with an "identifier" (the
// string perspectives and scripts store) and a translated "title", read by
// key like a dictionary. Sorting options add the order they stand for: sort
// descriptors (key path + ascending) applied in turn.
//
// A content tree's sort descriptions are sorting options (the order its rows
// are shown in); the tree controllers' availableSortingOptions are those the
// Sort command applies to stored children for good.

#include "Platform/KeyValueObserving.h"
#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

inline const QString VLMTreeDescriptionIdentifierKey = QStringLiteral("identifier");
inline const QString VLMTreeDescriptionTitleKey = QStringLiteral("title");

class VLMTreeDescription : public platform::KeyValueObservable {
public:
    VLMTreeDescription(QString identifier, QString title) : identifier_(std::move(identifier)), title_(std::move(title)) {}
    ~VLMTreeDescription() override = default;

    const QString& identifier() const { return identifier_; }
    const QString& title() const { return title_; }

    QVariant valueForKey(const QString& key) const override;

    // The first of `descriptions` with the identifier; none when no one has it.
    template <typename T>
    static const T* firstWithIdentifier(const std::vector<const T*>& descriptions, const QString& identifier)
    {
        for (const T* d : descriptions)
            if (d && d->identifier() == identifier)
                return d;
        return nullptr;
    }

private:
    QString identifier_;
    QString title_;
};

class VLMSortingOption : public VLMTreeDescription {
public:
    VLMSortingOption(QString identifier, QString title, std::vector<TDOSortDescriptor> sortDescriptors)
        : VLMTreeDescription(std::move(identifier), std::move(title)), descriptors_(std::move(sortDescriptors)) {}

    // Empty for the outline's own order.
    const std::vector<TDOSortDescriptor>& sortDescriptors() const { return descriptors_; }

    // Negative, zero or positive: a before, with or after b, by each
    // descriptor in turn. An object without a value for a key goes after
    // every object with one, in either direction (undated actions last);
    // texts compare ignoring case first.
    int compare(const platform::KeyValueObservable* a, const platform::KeyValueObservable* b) const;
    // Sorts stably: objects the descriptors cannot tell apart keep their order.
    template <typename T>
    void sort(std::vector<T*>& objects) const
    {
        std::stable_sort(objects.begin(), objects.end(), [this](const T* a, const T* b) { return compare(a, b) < 0; });
    }

private:
    std::vector<TDOSortDescriptor> descriptors_;
};

// The sort identifiers perspectives store ("manual", "name", "dueDate", …;
// VLMPerspectiveSettingsProtocol::sortIdentifiers), as the content trees show them.
inline const QString VLMSortIdentifierManual = QStringLiteral("manual");
// A sort description for one of those identifiers (titled as a view option);
// none for an unknown identifier.
std::unique_ptr<VLMSortingOption> VLMMakeSortDescription(const QString& identifier);

// What the Sort command offers, in menu order ("By Name", "By Due Date", …),
// made once. Identifiers: "name", "dueDate", "deferDate", "plannedDate",
// "flagged", "estimate", "addedDate".
const std::vector<const VLMSortingOption*>& VLMAvailableSortingOptions();
