#pragma once
// Small helpers that test files of several folders share.

#include <QtCore/QString>

namespace dv::test {

// Persian texts are written as UTF-8 literals in the tests.
inline QString u8(const char *text) { return QString::fromUtf8(text); }

// How long a test waits for a real process, socket or file before it calls the product
// broken (ms). Never reached when things work, so a slow machine only waits longer.
inline constexpr int kPatience = 30000;

} // namespace dv::test
