/*
 * Keeps the message twice, as UTF-8 for what() and as a QString.
 */
#include "objectdb/StoreError.h"

namespace dv {

StoreError::StoreError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
{
}

} // namespace dv
