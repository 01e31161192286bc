#pragma once
// Where objects go or come from: a container and the entity of its children.
// No container means the top level of that entity: for actions the inbox, for
// projects and folders the top of the library, for tags the top-level tags.

#include <QString>
#include <vector>

class TDOObject;
class VLMEditingContext;
class VLMXMLDataStore;

class VLMContainerDescription {
public:
    static VLMContainerDescription containerDescriptionWithContainer(TDOObject* container, const QString& entityName)
    {
        return VLMContainerDescription(container, entityName);
    }

    TDOObject* container() const { return container_; }
    const QString& entityName() const { return entityName_; }
    bool isInbox() const;
    bool operator==(const VLMContainerDescription&) const = default;

private:
    VLMContainerDescription(TDOObject* container, QString entityName)
        : container_(container), entityName_(std::move(entityName)) {}
    TDOObject* container_ = nullptr;
    QString entityName_;
};

// The children the description names, in rank order (live objects only):
// an action's (or a project's, by either object) child actions, the inbox's
// top-level items, a folder's (or the top level's) child folders or projects
// (as project information), a tag's (or the top level's) child tags, and a
// tag's actions in the tag's order. Anything else: none.
std::vector<TDOObject*> VLMAllChildrenForContainerDescriptionSortedByRank(const VLMEditingContext* context,
                                                                        const VLMContainerDescription& description);
std::vector<TDOObject*> VLMAllChildrenForContainerDescriptionSortedByRank(const VLMXMLDataStore* store,
                                                                        const VLMContainerDescription& description);

// What holds objects for a command or a paste (a document, a scratch area):
// the application's objects answer the store their objects live in.
class VLMObjectContainer {
public:
    virtual ~VLMObjectContainer() = default;
    virtual VLMXMLDataStore* objectContainerDataStore() const = 0;
};
