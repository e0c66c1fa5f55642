#pragma once

#include "objectdb/ObjectStore.h"

#include <functional>
#include <optional>

namespace dv::test {

// Small entities that together use every type code, index kind and relation kind.

struct Owner;
struct Note;

enum class Colour { red, green, unknown };

struct Sample {
    qint64 id = 0;
    bool flag = true;                    // constructed true, read as false when absent
    std::optional<bool> maybeFlag = false;
    qint64 number = 7;
    std::optional<qint64> maybeNumber;
    double real = 0;
    std::optional<double> maybeReal;
    QString text;
    std::optional<QString> maybeText;
    std::optional<QStringList> tags;
    ToOne<Owner> owner;
    std::optional<Colour> colour;        // stored as its code
    qint64 rank = 0;                     // value index
    ToMany<Note> notes;
};

struct Owner {
    qint64 id = 0;
    std::optional<QString> serverId;     // unique hash index
    QString name;                        // hash index
    ToMany<Sample> samples;              // backlink over Sample::owner
};

struct Note {
    qint64 id = 0;
    QString body;
    qint64 position = 0;
};

// An entity whose ids the program chooses.
struct Fixed {
    qint64 id = 0;
    QString title;
};

struct Sample_ {
    static constexpr IntegerProperty<Sample> id{1};
    static constexpr BoolProperty<Sample> flag{2};
    static constexpr BoolProperty<Sample> maybeFlag{3};
    static constexpr IntegerProperty<Sample> number{4};
    static constexpr IntegerProperty<Sample> maybeNumber{5};
    static constexpr DoubleProperty<Sample> real{6};
    static constexpr DoubleProperty<Sample> maybeReal{7};
    static constexpr StringProperty<Sample> text{8};
    static constexpr StringProperty<Sample> maybeText{9};
    static constexpr StringListProperty<Sample> tags{10};
    static constexpr ToOneProperty<Sample, Owner> owner{11};
    static constexpr IntegerProperty<Sample> colour{13};
    static constexpr IntegerProperty<Sample> rank{14};
    static constexpr ToManyProperty<Sample, Note> notes{1};
};

struct Owner_ {
    static constexpr IntegerProperty<Owner> id{1};
    static constexpr StringProperty<Owner> serverId{2};
    static constexpr StringProperty<Owner> name{3};
};

struct Note_ {
    static constexpr IntegerProperty<Note> id{1};
    static constexpr StringProperty<Note> body{2};
    static constexpr IntegerProperty<Note> position{3};
};

const EntityBinding<Sample> &sampleBinding();
const EntityBinding<Owner> &ownerBinding();
const EntityBinding<Note> &noteBinding();
const EntityBinding<Fixed> &fixedBinding();
ModelDefinition testModel();

// Hands read a copy of exactly the record's size (so that reading past it is caught) for
// every change of one byte of good to 0x00, 0x7f, 0x80 or 0xff, and returns how many of
// them were refused as a damaged record; any other error goes on to the test.
int refusedOneByteDamages(const QByteArray &good, const std::function<void(QByteArrayView)> &read);

} // namespace dv::test
