#pragma once

#include <QtCore/QString>

namespace dv::test {

// The application support folder of the running test: new and empty for each test.
QString applicationSupportFolder();

// Points every known folder into a fresh temporary folder; called before each test.
void enterFreshFolders();
void leaveFolders();

} // namespace dv::test
