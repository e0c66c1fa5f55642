#pragma once
// Readable failure messages for the pickers' values.

#include "common/pickers/JalaliMonths.h"
#include "common/pickers/PersianTime.h"

#include <ostream>

namespace dv {

inline void PrintTo(const JalaliDate &d, std::ostream *out)
{
    *out << d.year << '/' << d.month << '/' << d.day;
}

inline void PrintTo(const TimeOfDay &t, std::ostream *out)
{
    *out << t.hour << ':' << t.minute;
}

} // namespace dv
