#pragma once

#include <QtGui/QImage>

namespace dv {

// Drawn stand-ins for pictures of the downloaded assets, for the demo archive and the
// kit gallery: a brick wall, white dots on transparent ground, the logo, the doodles
// behind a message thread, the picture of an empty list.
QImage standInBrick(bool night);
QImage standInDots(bool night);
QImage standInChatWall(bool night);
QImage standInLogo();
// An empty open box on transparent ground: what an empty list shows.
QImage standInEmpty(bool night);

} // namespace dv
