#pragma once

#include <string>

#include <QIcon>
#include <QImage>

#include "sketchloom/Geometry.h"

namespace sketchloom {

// Sketchloom's own icon, made the way the program makes every icon: a bitmap
// drawn here is traced by the engine, and the traced artwork is what the
// desktop, the window and the installed theme show.
namespace ApplicationIcon {

// The drawn bitmap the icon is traced from, `size` pixels square.
QImage sourceBitmap(int size = 256);

// The traced artwork (computed once per process).
const Artwork& artwork();

// The artwork rendered `size` pixels square, antialiased, on transparency.
QImage render(int size);

// The artwork as an SVG document, for the scalable theme icon.
std::string svg();

// Every size the desktop asks for, for windows.
QIcon icon();

}  // namespace ApplicationIcon
}  // namespace sketchloom
