#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dv {

// Drawn stand-ins for the Lottie animations of the downloaded assets: each a small looping
// scene of what it stands for (a raining cloud for the first download, a bin whose lid
// lifts for a delete, the sun and the moon of the drawer's day and night control) and,
// where it is shown large enough to read, a word under it, so that a person can tell
// them apart. The words are drawn as outlines in the font family "Vazirmatn", which the
// caller registers first: the player draws no text of its own.

// Every stand-in's name, without the folder and ".json" ("anim_delete", ...).
QStringList standInAnimationNames();
// The Lottie text of one of them; an unknown name gives an empty array.
QByteArray standInAnimation(const QString &name);

} // namespace dv
