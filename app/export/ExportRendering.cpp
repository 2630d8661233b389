/*
 * Each output frames the edited artwork through framedArtwork and differs only in what it asks the
 * format or the SVG writer to produce from it.
 */
#include "export/ExportRendering.h"

#include "sketchloom/Framing.h"
#include "sketchloom/SVGWriter.h"

namespace sketchloom {

Artwork framedArtwork(const TraceResult& result, const LayerEdits& edits,
                      const FrameOptions& frame) {
  // With no edits, the stored result is framed directly and applying is skipped.
  return Framing::apply(edits.empty() ? result : applying(result, edits), frame);
}

Bytes renderExportData(const TraceResult& result, const LayerEdits& edits,
                       const OutputOptions& options, std::string_view name, ExportFormat format) {
  // Framing takes only options.frame; the full options then go to the format.
  return format.data(framedArtwork(result, edits, options.frame), options, name);
}

FileWrapper renderExportFile(const TraceResult& result, const LayerEdits& edits,
                             const OutputOptions& options, std::string_view name,
                             ExportFormat format) {
  return format.fileWrapper(framedArtwork(result, edits, options.frame), options, name);
}

std::string renderDataURI(const TraceResult& result, const LayerEdits& edits,
                          const OutputOptions& options) {
  return SVGWriter::dataURI(framedArtwork(result, edits, options.frame), options);
}

}  // namespace sketchloom
