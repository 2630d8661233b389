#pragma once

// The one production pipeline behind every output: the user's layer edits are
// applied, the edited result is framed, and the format is rendered. Copy, the
// save panel, folder batches, drag-out files and the headless converter all
// come through here, so they cannot drift apart.

#include <string>
#include <string_view>

#include "model/LayerEdit.h"
#include "sketchloom/ExportFormat.h"
#include "sketchloom/FileWrapper.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom {

// The edited result on the canvas the frame options ask for.
Artwork framedArtwork(const TraceResult& result, const LayerEdits& edits,
                      const FrameOptions& frame);

// The output's bytes (an image set gives its PDF).
Bytes renderExportData(const TraceResult& result, const LayerEdits& edits,
                       const OutputOptions& options, std::string_view name, ExportFormat format);

// The output as a file, or for an image set as a folder.
FileWrapper renderExportFile(const TraceResult& result, const LayerEdits& edits,
                             const OutputOptions& options, std::string_view name,
                             ExportFormat format);

// The SVG document of the framed, edited result as a data URI.
std::string renderDataURI(const TraceResult& result, const LayerEdits& edits,
                          const OutputOptions& options);

}  // namespace sketchloom
