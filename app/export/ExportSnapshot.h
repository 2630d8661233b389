#pragma once

// One image as a batch writes it, copied on the GUI thread when the batch is
// started, so the writer never touches the model or an image and later edits
// change nothing in the files.

#include <QString>

#include "model/LayerEdit.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom {

struct ExportSnapshot {
  TraceResult result;     // the trace as stored: no edits, no framing
  LayerEdits edits;       // the image's layer edits
  OutputOptions options;  // the image's effective output options
  QString name;           // the export base name
};

}  // namespace sketchloom
