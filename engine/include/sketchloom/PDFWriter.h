#pragma once

// A framed artwork as a one-page vector PDF: the page is the canvas, one point
// per canvas unit, each layer one even-odd filled path in its colour and
// opacity, no background.

#include "sketchloom/FileWrapper.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom::SVGWriter {

// Of the options only `fill` and `customColor` matter. The same artwork and
// options always give the same bytes; empty bytes only if Cairo fails.
Bytes pdf(const Artwork& artwork, const OutputOptions& options);

}  // namespace sketchloom::SVGWriter
