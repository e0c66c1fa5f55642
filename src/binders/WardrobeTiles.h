#pragma once

#include "services/wardrobes/BinderViewModel.h"

#include <functional>

class QWidget;

namespace dv {

// The binder tiles a wardrobe of the home wall holds: a read-only picture tile, and a drawn
// tile that reports a tap. Width and height are the cell the tile is made for.
QWidget *makeWallTile(const BinderViewModel &binder, double width, double height, QWidget *parent);
QWidget *makeDrawnWallTile(const BinderViewModel &binder, double width, double height, QWidget *parent,
                           std::function<void()> onTap);

} // namespace dv
