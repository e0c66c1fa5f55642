#pragma once

#include <QtCore/QString>

namespace dv::gallery {

// Makes a small set of asset pictures (drawn here, day and night) in a folder of
// its own and points the application's asset folder at it.
QString useFakeAssets();

} // namespace dv::gallery
