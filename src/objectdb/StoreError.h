#pragma once

#include <QtCore/QString>

#include <stdexcept>

namespace dv {

// The one exception of the object database. Every failing operation raises it and
// leaves the stored data as it was before the failing transaction.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        closed,            // the store is closed, or was never opened
        alreadyOpen,       // the folder is open already in this process
        uniqueViolation,   // a put would give a unique index a second object with the same value
        corruptRecord,     // a stored record failed verification or holds invalid text
        modelMismatch,     // the model does not fit the one the folder was written with
        invalidModel,      // the model contradicts itself (duplicate ids, wrong type of a member)
        invalidArgument,   // a call that can never succeed (a negative id, a write inside a read transaction)
        full,              // the disk or the largest allowed map is full
        io,                // the database engine reported another failure
    };

    StoreError(Kind kind, const QString &message);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

} // namespace dv
