#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

namespace dv {

// Drawn stand-ins for pictures of the downloaded assets, for the demo archive and the
// kit gallery: a brick wall, white dots on transparent ground, the logo, the doodles
// behind a message thread, the picture of an empty list.
QImage standInBrick(bool night);
QImage standInDots(bool night);
QImage standInChatWall(bool night);
// The logo: a wardrobe on a blue tile over the name "دراونل".
QImage standInLogo();
// The picture of one empty list of the downloaded assets ("bin_empty", "search_empty",
// ...): a sign of the list over a word that says it is empty.
QImage standInEmptyOf(const QString &name, bool night);
// The phone book's slot among the binders: a binder titled "دفترچه تلفن" with a receiver.
QImage standInPhoneBook(bool night);
// The ribbon that carries a file card's code, 150 x 40 in the label's colour: its shine
// runs along the top edge, leaving the middle, where the code is written, one colour.
QImage standInRibbon(const QColor &color, bool night);

// The words are drawn in the font family "Vazirmatn", which the caller registers first.

} // namespace dv
