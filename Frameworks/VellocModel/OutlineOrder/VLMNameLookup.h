#pragma once
// Projects and tags found by hierarchical name ("Work : Phone"): components
// are separated by colons; blanks around a component do not count. Lookups
// never create anything; deleted objects are never found.

#include <QString>

class VLMEditingContext;
class VLMXMLDataStore;
class VLMProjectInfo;
class VLMContext;

enum VLMHierarchicalNameLookupOptions : unsigned {
    // The name is the whole hierarchical name. Without it a tail of whole
    // components will do ("Phone" finds "Work : Phone"), though an object
    // whose whole name matches is preferred.
    VLMHierarchicalNameLookupWholeName = 0x01,
    VLMHierarchicalNameLookupCaseInsensitive = 0x02,
    // Nothing when several objects have the name; without it the first in outline order.
    VLMHierarchicalNameLookupUnique = 0x10,
};
// "The object of that name, or nothing".
inline constexpr unsigned VLMHierarchicalNameLookupExactObject = VLMHierarchicalNameLookupWholeName | VLMHierarchicalNameLookupUnique;

VLMProjectInfo* VLMProjectWithHierarchicalName(const VLMEditingContext* context, const QString& name, unsigned options);
VLMContext* VLMTagWithHierarchicalName(const VLMEditingContext* context, const QString& name, unsigned options);
VLMProjectInfo* VLMProjectWithHierarchicalName(const VLMXMLDataStore* store, const QString& name, unsigned options);
VLMContext* VLMTagWithHierarchicalName(const VLMXMLDataStore* store, const QString& name, unsigned options);
