#pragma once

#include "objectdb/Model.h"
#include "objectdb/RecordView.h"
#include "objectdb/StoreError.h"
#include "objectdb/ToMany.h"
#include "objectdb/ToOne.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace dv {

namespace detail {

// One property value on its way into or out of a record. Texts and lists are passed by
// pointer when the member holds them, so a write copies nothing.
struct FieldValue {
    bool present = false;   // false: null, or absent from the record
    qint64 integer = 0;     // Long, Relation, Bool (0 or 1)
    double real = 0;
    QString text;
    QStringList list;
    const QString *textRef = nullptr;
    const QStringList *listRef = nullptr;

    const QString &textValue() const { return textRef ? *textRef : text; }
    const QStringList &listValue() const { return listRef ? *listRef : list; }
};

// Reads and sets one stored property of an object of one entity type.
class FieldAccessor {
public:
    virtual ~FieldAccessor() = default;
    virtual void get(const void *object, FieldValue &out) const = 0;
    // value.present false sets what a record without the field reads as.
    virtual void set(void *object, FieldValue &value) const = 0;
    virtual bool fits(PropertyType type) const = 0;
    // Reads the field in the record's slot into the object: false when this accessor
    // takes the value only through set(), as a computed property or a relation does.
    // Texts go through texts, which sets them once the record is read.
    virtual bool decodeFrom(void *object, const RecordView &record, quint32 slot, TextBlock &texts) const
    {
        (void)object;
        (void)record;
        (void)slot;
        (void)texts;
        return false;
    }
};

class ToOneAccessor {
public:
    virtual ~ToOneAccessor() = default;
    virtual ToOneBase &relation(void *object) const = 0;
    virtual const std::type_info &targetType() const = 0;
};

class ToManyAccessor {
public:
    virtual ~ToManyAccessor() = default;
    virtual ToManyBase &relation(void *object) const = 0;
    virtual const std::type_info &targetType() const = 0;
};

template <class M>
struct IsOptional : std::false_type {};
template <class M>
struct IsOptional<std::optional<M>> : std::true_type {};

template <class M>
struct Unwrapped {
    using type = M;
};
template <class M>
struct Unwrapped<std::optional<M>> {
    using type = M;
};

template <class V>
constexpr bool kIsLong = std::is_integral_v<V> && !std::is_same_v<V, bool>;

// How a member type of value V maps onto the record.
template <class M>
struct FieldCodec {
    using V = typename Unwrapped<M>::type;
    static constexpr bool kNullable = IsOptional<M>::value;
    static_assert(kIsLong<V> || std::is_same_v<V, bool> || std::is_floating_point_v<V> || std::is_same_v<V, QString>
                      || std::is_same_v<V, QStringList>,
                  "a stored member is an integer, bool, floating point, QString or QStringList, or an optional of one");

    static bool fits(PropertyType type)
    {
        if constexpr (kIsLong<V>)
            return type == PropertyType::Long;
        else if constexpr (std::is_same_v<V, bool>)
            return type == PropertyType::Bool;
        else if constexpr (std::is_floating_point_v<V>)
            return type == PropertyType::Double;
        else if constexpr (std::is_same_v<V, QString>)
            return type == PropertyType::String;
        else
            return type == PropertyType::StringVector;
    }

    static void putValue(const V &value, FieldValue &out)
    {
        out.present = true;
        if constexpr (kIsLong<V> || std::is_same_v<V, bool>)
            out.integer = qint64(value);
        else if constexpr (std::is_floating_point_v<V>)
            out.real = double(value);
        else if constexpr (std::is_same_v<V, QString>)
            out.textRef = &value;
        else
            out.listRef = &value;
    }

    static void get(const M &member, FieldValue &out)
    {
        if constexpr (kNullable) {
            if (member)
                putValue(*member, out);
        } else {
            putValue(member, out);
        }
    }

    static V valueOf(FieldValue &value)
    {
        if constexpr (kIsLong<V>)
            return V(value.integer);
        else if constexpr (std::is_same_v<V, bool>)
            return value.integer != 0;
        else if constexpr (std::is_floating_point_v<V>)
            return V(value.real);
        else if constexpr (std::is_same_v<V, QString>)
            return std::move(value.text);
        else
            return std::move(value.list);
    }

    // Straight from the record into the member, with the checks a decode makes.
    static void decode(M &member, const RecordView &record, quint32 slot, TextBlock &texts)
    {
        if constexpr (kIsLong<V>) {
            qint64 value = 0;
            const bool present = record.readLong(slot, value);
            assign(member, present, [&] { return V(value); });
        } else if constexpr (std::is_same_v<V, bool>) {
            bool value = false;
            const bool present = record.readBool(slot, value);
            assign(member, present, [&] { return value; });
        } else if constexpr (std::is_floating_point_v<V>) {
            double value = 0;
            const bool present = record.readDouble(slot, value);
            assign(member, present, [&] { return V(value); });
        } else if constexpr (std::is_same_v<V, QString>) {
            std::string_view bytes;
            const bool present = record.readString(slot, bytes);
            assign(member, present, [] { return QString(); });
            if (present)
                texts.add(bytes, value(member));
        } else {
            quint32 count = 0;
            std::size_t elements = 0;
            const bool present = record.readVector(slot, count, elements);
            assign(member, present, [] { return QStringList(); });
            if (present && count > 0) {
                QStringList &list = value(member);
                list.reserve(qsizetype(count));
                list.resize(qsizetype(count));
                QString *items = list.data();
                for (quint32 i = 0; i < count; ++i)
                    texts.add(record.vectorElement(elements, i), items[i]);
            }
        }
    }

    static V &value(M &member)
    {
        if constexpr (kNullable)
            return *member;
        else
            return member;
    }

    template <class Make>
    static void assign(M &member, bool present, Make &&make)
    {
        if constexpr (kNullable) {
            if (present)
                member = make();
            else
                member.reset();
        } else {
            member = present ? make() : V{};
        }
    }

    static void set(M &member, FieldValue &value)
    {
        if constexpr (kNullable) {
            if (value.present)
                member = valueOf(value);
            else
                member.reset();
        } else {
            member = value.present ? valueOf(value) : V{};
        }
    }
};

template <class T, class M>
class MemberField final : public FieldAccessor {
public:
    explicit MemberField(M T::*member) : m_member(member) {}
    void get(const void *object, FieldValue &out) const override
    {
        FieldCodec<M>::get(static_cast<const T *>(object)->*m_member, out);
    }
    void set(void *object, FieldValue &value) const override
    {
        FieldCodec<M>::set(static_cast<T *>(object)->*m_member, value);
    }
    bool fits(PropertyType type) const override { return FieldCodec<M>::fits(type); }
    bool decodeFrom(void *object, const RecordView &record, quint32 slot, TextBlock &texts) const override
    {
        FieldCodec<M>::decode(static_cast<T *>(object)->*m_member, record, slot, texts);
        return true;
    }

private:
    M T::*m_member;
};

// A property stored through a getter and a setter, for values kept in another form in
// memory (an enumeration kept as its code, a text kept sealed).
template <class T, class M, class Get, class Set>
class ComputedField final : public FieldAccessor {
public:
    ComputedField(Get get, Set set) : m_get(std::move(get)), m_set(std::move(set)) {}
    void get(const void *object, FieldValue &out) const override
    {
        // The value is a temporary: texts and lists move into out, which never points at it.
        M value = m_get(*static_cast<const T *>(object));
        using V = typename FieldCodec<M>::V;
        if constexpr (std::is_same_v<V, QString> || std::is_same_v<V, QStringList>) {
            V *held = nullptr;
            if constexpr (FieldCodec<M>::kNullable)
                held = value ? &*value : nullptr;
            else
                held = &value;
            if (!held)
                return;
            out.present = true;
            if constexpr (std::is_same_v<V, QString>)
                out.text = std::move(*held);
            else
                out.list = std::move(*held);
        } else {
            FieldCodec<M>::get(value, out);
        }
    }
    void set(void *object, FieldValue &value) const override
    {
        M member{};
        FieldCodec<M>::set(member, value);
        m_set(*static_cast<T *>(object), std::move(member));
    }
    bool fits(PropertyType type) const override { return FieldCodec<M>::fits(type); }

private:
    Get m_get;
    Set m_set;
};

template <class T, class U>
class ToOneField final : public FieldAccessor, public ToOneAccessor {
public:
    explicit ToOneField(ToOne<U> T::*member) : m_member(member) {}
    void get(const void *object, FieldValue &out) const override
    {
        out.present = true;
        out.integer = (static_cast<const T *>(object)->*m_member).targetId();
    }
    void set(void *object, FieldValue &value) const override
    {
        auto &relation = static_cast<T *>(object)->*m_member;
        relation.dropTarget();
        relation.resolveTargetId(value.present ? value.integer : 0);
    }
    bool fits(PropertyType type) const override { return type == PropertyType::Relation; }
    ToOneBase &relation(void *object) const override { return static_cast<T *>(object)->*m_member; }
    const std::type_info &targetType() const override { return typeid(U); }

private:
    ToOne<U> T::*m_member;
};

template <class T, class U>
class ToManyField final : public ToManyAccessor {
public:
    explicit ToManyField(ToMany<U> T::*member) : m_member(member) {}
    ToManyBase &relation(void *object) const override { return static_cast<T *>(object)->*m_member; }
    const std::type_info &targetType() const override { return typeid(U); }

private:
    ToMany<U> T::*m_member;
};

class IdAccessor {
public:
    virtual ~IdAccessor() = default;
    virtual ObjectId get(const void *object) const = 0;
    virtual void set(void *object, ObjectId id) const = 0;
};

template <class T, class M>
class MemberId final : public IdAccessor {
public:
    explicit MemberId(M T::*member) : m_member(member) {}
    ObjectId get(const void *object) const override { return ObjectId(static_cast<const T *>(object)->*m_member); }
    void set(void *object, ObjectId id) const override { static_cast<T *>(object)->*m_member = M(id); }

private:
    M T::*m_member;
};

class StoreState;

} // namespace detail

// The binding of one entity type: its model entry together with the way its objects
// are read and written. Built once per type from one declarative table.
class EntityBindingBase {
public:
    struct PropertyBinding {
        ModelProperty model;
        std::shared_ptr<const detail::FieldAccessor> field;
        std::shared_ptr<const detail::ToOneAccessor> toOne;   // for Relation properties
    };
    struct RelationBinding {
        ModelRelation model;
        std::shared_ptr<const detail::ToManyAccessor> toMany;
    };
    struct BacklinkBinding {
        ModelBacklink model;
        std::shared_ptr<const detail::ToManyAccessor> toMany;
    };

    virtual ~EntityBindingBase() = default;

    const ModelEntity &entity() const { return m_entity; }
    const std::type_info &type() const { return *m_type; }
    const std::vector<PropertyBinding> &properties() const { return m_properties; }
    const std::vector<RelationBinding> &relations() const { return m_relations; }
    const std::vector<BacklinkBinding> &backlinks() const { return m_backlinks; }
    const PropertyBinding *propertyById(quint32 id) const;

    ObjectId idOf(const void *object) const;
    void setId(void *object, ObjectId id) const;
    virtual std::shared_ptr<void> create() const = 0;

    // The record of an object: one FlatBuffers table, property id n in slot n - 1,
    // every non-null value written, null writing nothing.
    QByteArray encodeObject(const void *object) const;
    // Fills a constructed object from a record, after verifying it; raises StoreError
    // (corruptRecord) for a record that fails verification or holds invalid text.
    void decodeObject(void *object, QByteArrayView record, const detail::StoreLink &store = {}) const;

protected:
    EntityBindingBase(const std::type_info &type, QString name, IdUid entity);
    void addProperty(PropertyBinding binding);
    void addIdAccessor(std::shared_ptr<const detail::IdAccessor> accessor);
    void addRelation(RelationBinding binding);
    void addBacklink(BacklinkBinding binding);
    void setLastProperty(IdUid lastProperty) { m_entity.lastProperty = lastProperty; }

private:
    const std::type_info *m_type;
    ModelEntity m_entity;
    std::vector<PropertyBinding> m_properties;
    // Property id -> its place in m_properties, or -1, for the ids below kTabledIds; queries
    // and in-place reads look properties up by id at every use.
    static constexpr quint32 kTabledIds = 4096;
    std::vector<int> m_positionOfId;
    std::vector<RelationBinding> m_relations;
    std::vector<BacklinkBinding> m_backlinks;
    std::shared_ptr<const detail::IdAccessor> m_id;
};

// Describes entity T, property by property, in id order:
//
//     EntityBinding<City>(u"City"_s, {2, 358399444893707702})
//         .property(&City::id, u"id"_s, {1, 0x...}, PropertyType::Long, PropertyFlags::id)
//         .property(&City::serverId, u"serverId"_s, {2, 0x...}, PropertyType::String,
//                   PropertyFlags::uniqueHashIndex, {5, 0x...})
//         .property(&City::title, u"title"_s, {3, 0x...}, PropertyType::String)
//         .toOne(&City::province, u"provinceId"_s, {4, 0x...}, u"Province"_s, {6, 0x...})
//         .lastProperty({4, 0x...});
//
// Members are integers, bool, double, QString or QStringList, each optionally wrapped
// in std::optional (null: not written; absent: read as null). A plain member reads an
// absent field as 0, false, 0.0, "" or the empty list. The type code must fit the
// member; a mismatch raises StoreError (invalidModel) when the binding is built.
template <class T>
class EntityBinding final : public EntityBindingBase {
public:
    EntityBinding(QString name, IdUid entity) : EntityBindingBase(typeid(T), std::move(name), entity) {}

    template <class M>
    EntityBinding &property(M T::*member, QString name, IdUid property, PropertyType type,
                            quint32 flags = PropertyFlags::none, IdUid index = {})
    {
        PropertyBinding binding{ModelProperty{std::move(name), property, type, flags, index, {}},
                                std::make_shared<detail::MemberField<T, M>>(member), nullptr};
        if (flags & PropertyFlags::id) {
            if constexpr (detail::kIsLong<M>)
                addIdAccessor(std::make_shared<detail::MemberId<T, M>>(member));
            else
                throw StoreError(StoreError::Kind::invalidModel,
                                 QStringLiteral("the id property of %1 is not a plain integer").arg(entity().name));
        }
        addProperty(std::move(binding));
        return *this;
    }

    // A property read and written through two functions: get(const T &) returns the
    // stored form (for example std::optional<qint64>), set(T &, value) takes it back.
    template <class Get, class Set>
    EntityBinding &computed(Get get, Set set, QString name, IdUid property, PropertyType type,
                            quint32 flags = PropertyFlags::none, IdUid index = {})
    {
        using M = std::decay_t<std::invoke_result_t<Get, const T &>>;
        addProperty(PropertyBinding{ModelProperty{std::move(name), property, type, flags, index, {}},
                                    std::make_shared<detail::ComputedField<T, M, Get, Set>>(std::move(get), std::move(set)),
                                    nullptr});
        return *this;
    }

    // A to-one relation, stored as a Relation property holding the target id.
    template <class U>
    EntityBinding &toOne(ToOne<U> T::*member, QString name, IdUid property, QString targetEntity, IdUid index = {},
                         quint32 flags = PropertyFlags::indexedRelation)
    {
        auto field = std::make_shared<detail::ToOneField<T, U>>(member);
        addProperty(PropertyBinding{
            ModelProperty{std::move(name), property, PropertyType::Relation, flags, index, std::move(targetEntity)},
            field, field});
        return *this;
    }

    // A standalone to-many relation to entity targetEntity.
    template <class U>
    EntityBinding &toMany(ToMany<U> T::*member, QString name, IdUid relation, IdUid targetEntity)
    {
        addRelation(RelationBinding{ModelRelation{std::move(name), relation, targetEntity},
                                    std::make_shared<detail::ToManyField<T, U>>(member)});
        return *this;
    }

    // The objects of sourceEntity whose to-one property sourcePropertyId points here.
    template <class S>
    EntityBinding &backlink(ToMany<S> T::*member, QString name, QString sourceEntity, QString sourceRelation,
                            quint32 sourcePropertyId)
    {
        addBacklink(BacklinkBinding{
            ModelBacklink{std::move(name), std::move(sourceEntity), std::move(sourceRelation), sourcePropertyId},
            std::make_shared<detail::ToManyField<T, S>>(member)});
        return *this;
    }

    EntityBinding &lastProperty(IdUid last)
    {
        setLastProperty(last);
        return *this;
    }

    std::shared_ptr<void> create() const override { return std::make_shared<T>(); }

    ObjectId idOf(const T &object) const { return EntityBindingBase::idOf(&object); }
    void setId(T &object, ObjectId id) const { EntityBindingBase::setId(&object, id); }
    QByteArray encode(const T &object) const { return encodeObject(&object); }
    T decode(QByteArrayView record) const
    {
        T object{};
        decodeObject(&object, record);
        return object;
    }
};

// The model header and the bindings of every entity type, in model order.
class ModelDefinition {
public:
    template <class T>
    ModelDefinition &add(const EntityBinding<T> &binding)
    {
        addBinding(std::make_shared<EntityBinding<T>>(binding));
        return *this;
    }
    ModelDefinition &setLastEntity(IdUid last) { m_lastEntity = last; return *this; }
    ModelDefinition &setLastIndex(IdUid last) { m_lastIndex = last; return *this; }
    ModelDefinition &setLastRelation(IdUid last) { m_lastRelation = last; return *this; }

    // Keeps the objects of an entity also in the order of one Long, Relation, Bool, Double or
    // String property, so that a query ordered by it can read its matches in that order and
    // stop at the end of its page. A text is kept by its start, in the order of a
    // case-insensitive sort (a case-sensitive one sorts every match). Not part of the schema: an order index can be added or
    // dropped at any open (a new one is built from the stored objects then).
    //
    //     model.orderIndex(File_::editDate);
    template <template <class> class Handle, class T>
    ModelDefinition &orderIndex(const Handle<T> &property)
    {
        m_orderIndexes.push_back(OrderIndexSpec{&typeid(T), property.id()});
        return *this;
    }
    struct OrderIndexSpec {
        const std::type_info *type = nullptr;
        quint32 propertyId = 0;
    };
    const std::vector<OrderIndexSpec> &orderIndexes() const { return m_orderIndexes; }

    Model model() const;
    const std::vector<std::shared_ptr<const EntityBindingBase>> &bindings() const { return m_bindings; }
    const EntityBindingBase *bindingOf(const std::type_info &type) const;
    const EntityBindingBase *bindingOf(const QString &entityName) const;

private:
    void addBinding(std::shared_ptr<const EntityBindingBase> binding);

    std::vector<std::shared_ptr<const EntityBindingBase>> m_bindings;
    std::vector<OrderIndexSpec> m_orderIndexes;
    IdUid m_lastEntity;
    IdUid m_lastIndex;
    IdUid m_lastRelation;
};

} // namespace dv
