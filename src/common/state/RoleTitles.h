#pragma once

#include "store/AgentAccess.h"
#include "store/entities/Enumerations.h"

#include <QtCore/QString>

namespace dv {

// The Persian titles of an agent's kind and of the rights, as the agency screens
// show them.
QString agentTypeTitle(AgentType type);
QString agentAccessTitle(AgentAccess access);

} // namespace dv
