#pragma once

// Bounds-checked reading of one stored record (a FlatBuffers table) without decoding it.
// Internal to the object database.

#include "objectdb/Model.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace dv::detail {

[[noreturn]] void throwCorrupt(const char *what);

class RecordView {
public:
    // Checks the root offset and the vtable; raises StoreError (corruptRecord) when they
    // point outside the record.
    explicit RecordView(QByteArrayView record);

    bool has(quint32 slot) const { return fieldOffset(slot) != 0; }

    bool readLong(quint32 slot, qint64 &out) const { return readScalar(slot, out); }
    bool readDouble(quint32 slot, double &out) const { return readScalar(slot, out); }
    bool readBool(quint32 slot, bool &out) const
    {
        quint8 byte = 0;
        if (!readScalar(slot, byte))
            return false;
        out = byte != 0;
        return true;
    }
    // The UTF-8 bytes of a String field, unchecked for validity.
    bool readString(quint32 slot, std::string_view &out) const;

    // A StringVector field: the element count, then each element by index.
    bool readVector(quint32 slot, quint32 &count, std::size_t &elementsAt) const;
    std::string_view vectorElement(std::size_t elementsAt, quint32 index) const;

    // Where a present scalar field of that width lies in the record; 0 when it is absent.
    std::size_t scalarPosition(quint32 slot, std::size_t width) const
    {
        const quint32 offset = fieldOffset(slot);
        if (offset == 0)
            return 0;
        if (offset + width > m_tableSize)
            throwCorrupt("a field lies outside its table");
        return m_table + offset;
    }

    // Reads a field by its type code into a common form, for ordering.
    const char *data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    quint32 fieldOffset(quint32 slot) const
    {
        const std::size_t entry = 4 + 2 * std::size_t(slot);
        if (entry + 2 > m_vtableSize)
            return 0;
        quint16 offset = 0;
        std::memcpy(&offset, m_data + m_vtable + entry, 2);
        return offset;
    }
    template <class V>
    bool readScalar(quint32 slot, V &out) const
    {
        const quint32 offset = fieldOffset(slot);
        if (offset == 0)
            return false;
        if (offset + sizeof(V) > m_tableSize)
            throwCorrupt("a field lies outside its table");
        std::memcpy(&out, m_data + m_table + offset, sizeof(V));
        return true;
    }
    std::string_view stringAt(std::size_t position) const;

    const char *m_data;
    std::size_t m_size;
    std::size_t m_table = 0;
    std::size_t m_tableSize = 0;
    std::size_t m_vtable = 0;
    std::size_t m_vtableSize = 0;
};

// Text helpers shared by the encoder and the query engine.
bool isAscii(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);
// Whether a UTF-16 unit is a character without case that no other character folds to:
// ASCII but its letters, and the Arabic script's letters, digits and marks with the
// zero-width (non-)joiner that Persian writes between them.
bool isCaselessUnit(char16_t unit);
// Strict: raises StoreError (corruptRecord) for invalid UTF-8.
QString textFromUtf8(std::string_view bytes);
// The same conversion into out, which has room for bytes.size() units; returns the units written.
std::size_t utf16FromUtf8(std::string_view bytes, char16_t *out);

// The texts of one decoded record, made in one allocation that they share: a record's texts
// are made and freed together, and a page of a list decodes a hundred records at a time.
// add() converts a text and notes where it goes; finish() allocates the block and sets
// every noted text. The targets must stay where they are until finish().
class TextBlock {
public:
    void add(std::string_view bytes, QString &target);
    void finish();
    void clear();

private:
    struct Pending {
        QString *target;
        std::size_t offset;
        std::size_t length;
    };
    std::unique_ptr<char16_t[]> m_units;
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
    std::vector<Pending> m_pending;
};
// The number of UTF-8 bytes of text, and the encoding into a buffer of that size.
std::size_t utf8Length(const QString &text);
// Writes at most 3 bytes per UTF-16 unit; returns the number written.
std::size_t encodeUtf8(const QString &text, char *out);
QByteArray toUtf8(const QString &text);

// A stable 64-bit hash of bytes (FNV-1a, then a final mix), used by hash indexes.
quint64 hash64(std::string_view bytes);

} // namespace dv::detail
