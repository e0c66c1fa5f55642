#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <vector>

namespace dv {

// The local id of an object. 0 means "not stored yet"; stored objects have ids from 1.
using ObjectId = qint64;

// Store types of properties, by their fixed type codes.
enum class PropertyType : quint16 {
    Bool = 1,
    Long = 6,
    Double = 8,
    String = 9,
    Relation = 11,
    StringVector = 30,
};

// Property flags, by their fixed bit values; combine with |.
struct PropertyFlags {
    static constexpr quint32 none = 0;
    static constexpr quint32 id = 1;
    static constexpr quint32 indexed = 8;
    static constexpr quint32 unique = 32;
    static constexpr quint32 idSelfAssignable = 128;
    static constexpr quint32 indexPartialSkipZero = 512;
    static constexpr quint32 indexHash = 2048;

    // The combinations the entities use.
    static constexpr quint32 assignableId = id | idSelfAssignable;                 // 129
    static constexpr quint32 valueIndex = indexed;                                 // 8
    static constexpr quint32 indexedRelation = indexed | indexPartialSkipZero;     // 520
    static constexpr quint32 hashIndex = indexHash;                                // 2048
    static constexpr quint32 uniqueHashIndex = indexHash | unique;                 // 2080
};

// A schema id together with the 64-bit uid that keeps it apart from every other thing
// that ever bore the same id.
struct IdUid {
    quint32 id = 0;
    quint64 uid = 0;

    friend bool operator==(const IdUid &, const IdUid &) = default;
};

struct ModelProperty {
    QString name;
    IdUid property;            // id 1 is always the object id
    PropertyType type = PropertyType::Long;
    quint32 flags = PropertyFlags::none;
    IdUid index;               // id 0 when the property has no index
    QString targetEntity;      // the target entity's name, for a Relation property

    bool isId() const { return flags & PropertyFlags::id; }
    bool hasIndex() const { return index.id != 0; }
    bool isUnique() const { return flags & PropertyFlags::unique; }
    bool isHashIndexed() const { return flags & PropertyFlags::indexHash; }

    friend bool operator==(const ModelProperty &, const ModelProperty &) = default;
};

// A standalone to-many relation, stored in its own pair of databases.
struct ModelRelation {
    QString name;
    IdUid relation;
    IdUid targetEntity;

    friend bool operator==(const ModelRelation &, const ModelRelation &) = default;
};

// The reverse side of a to-one relation of another entity; stored nowhere.
struct ModelBacklink {
    QString name;
    QString sourceEntity;
    QString sourceRelation;      // the name of the source's to-one relation
    quint32 sourcePropertyId = 0; // the id of the source property that holds it

    friend bool operator==(const ModelBacklink &, const ModelBacklink &) = default;
};

struct ModelEntity {
    QString name;
    IdUid entity;
    IdUid lastProperty;        // the highest property id the entity has ever used
    quint32 flags = 0;
    std::vector<ModelProperty> properties;   // in id order
    std::vector<ModelRelation> relations;
    std::vector<ModelBacklink> backlinks;

    const ModelProperty *propertyById(quint32 id) const;
    const ModelProperty *propertyByName(const QString &name) const;
    const ModelRelation *relationById(quint32 id) const;

    friend bool operator==(const ModelEntity &, const ModelEntity &) = default;
};

struct Model {
    std::vector<ModelEntity> entities;
    IdUid lastEntity;
    IdUid lastIndex;
    IdUid lastRelation;

    const ModelEntity *entityById(quint32 id) const;
    const ModelEntity *entityByName(const QString &name) const;

    // Raises StoreError (invalidModel) when ids repeat, exceed the last ids, or a
    // relation names an entity that is not there.
    void validate() const;

    // A stable description of everything that fixes the stored layout, and its hash.
    QByteArray describe() const;
    quint64 fingerprint() const;

    friend bool operator==(const Model &, const Model &) = default;
};

} // namespace dv
