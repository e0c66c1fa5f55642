#pragma once

#include "store/entities/Note.h"
#include "store/entities/Task.h"

#include <QtCore/QMetaType>

// The forms hand the saved record to their opener through the result slot.
Q_DECLARE_METATYPE(dv::Note)
Q_DECLARE_METATYPE(dv::Task)
