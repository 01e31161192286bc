#pragma once
// Entity descriptions: what attributes an object of each kind stores, their
// types and defaults, and how references behave when either end is deleted.
// The editing context and the transaction store work from these tables alone,
// so adding an attribute needs no change to either.

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TDOObject;
class TDOEditingContext;

enum class TDOAttributeType : int {
    String = 6,        // QString
    Boolean = 1,       // bool
    Integer = 2,       // qint64
    Double = 3,        // double
    Date = 4,          // QDateTime in UTC
    Reference = 5,     // another object of `destinationEntity` (TDOObject*)
    PropertyList = 7,  // a property-list value (QVariantMap / QVariantList / scalars)
};

// What happens to objects that refer to a deleted object through this attribute.
enum class TDOInverseDeleteRule { Nullify, Cascade };

struct TDOAttribute {
    QString name;                 // the key: also the attribute's name in transactions
    TDOAttributeType type = TDOAttributeType::String;
    QVariant defaultValue;        // invalid = nil
    QString destinationEntity;    // references only
    TDOInverseDeleteRule inverseDeleteRule = TDOInverseDeleteRule::Nullify;
    bool ownsDestination = false; // deleting this object deletes the destination too
    int index = -1;               // position in the entity's attribute list
    bool isMandatory = false;     // a valid object has a value (references: a live destination)
};

class TDOEntity {
public:
    using Factory = std::function<TDOObject*(const TDOEntity*)>;

    TDOEntity(QString name, Factory factory) : name_(std::move(name)), factory_(std::move(factory)) {}

    const QString& name() const { return name_; }
    int addAttribute(TDOAttribute attribute);
    const std::vector<TDOAttribute>& attributes() const { return attributes_; }
    const TDOAttribute& attribute(int index) const { return attributes_[static_cast<size_t>(index)]; }
    // -1 when the entity has no attribute of that name.
    int indexOfAttribute(const QString& name) const { return byName_.value(name, -1); }

    // References of other entities that point at this one (filled by the model).
    struct Inverse {
        const TDOEntity* sourceEntity = nullptr;
        int sourceAttribute = -1;
    };
    const std::vector<Inverse>& inverses() const { return inverses_; }
    int inverseSlot(const TDOEntity* source, int attribute) const;

    TDOObject* newObject() const { return factory_(this); }

private:
    friend class TDOModel;
    QString name_;
    Factory factory_;
    std::vector<TDOAttribute> attributes_;
    QHash<QString, int> byName_;
    std::vector<Inverse> inverses_;
};

// A set of entities, resolved once: references know their destinations and
// every entity knows what refers to it.
class TDOModel {
public:
    TDOEntity* addEntity(std::unique_ptr<TDOEntity> entity);
    // Links references to destinations; call once after every entity was added.
    void finish();
    const TDOEntity* entityNamed(const QString& name) const { return byName_.value(name, nullptr); }
    const std::vector<std::unique_ptr<TDOEntity>>& entities() const { return entities_; }

private:
    std::vector<std::unique_ptr<TDOEntity>> entities_;
    QHash<QString, TDOEntity*> byName_;
};
