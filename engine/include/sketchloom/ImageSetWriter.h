#pragma once

// The Xcode image set: a folder "<base>.imageset" holding the artwork as a
// one-page PDF and a Contents.json that declares it a universal vector image,
// a template (tinted by its context) when the fill is currentColor.

#include <string_view>

#include "sketchloom/FileWrapper.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom {

// The folder "<name>.imageset" with "<name>.pdf" and "Contents.json".
FileWrapper imageSetWrapper(const Artwork& artwork, const OutputOptions& options,
                            std::string_view name);

// The bytes of Contents.json for the PDF's file name.
Bytes imageSetContents(std::string_view fileName, bool isTemplate);

}  // namespace sketchloom
