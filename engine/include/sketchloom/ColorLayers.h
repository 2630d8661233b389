#pragma once

// The layer builder: one bitmap becomes the ordered layers of a trace, each
// one flat colour at one opacity with its closed outlines.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/ImageBitmap.h"
#include "sketchloom/Options.h"

namespace sketchloom {

struct ForegroundAlpha;

namespace ColorLayers {

// One layer before ordering.
struct LayerItem {
  RGB color;                      // the palette colour, widened, not rounded
  std::vector<Contour> contours;  // its outlines
  float weight = 0;               // sum of its coverage; decides the painting order
  double opacity = 1;             // its opacity level ÷ 255
};

// The layers of `bitmap` in painting order (the first at the bottom), ids
// given, names absent. `scale` (1 or 2) is the work scale of the smooth
// style. Empty when cancelled, when nothing is subject or the palette is
// empty. Some layers may have no contour. When `foreground` is not null it
// receives the foreground alpha the layers were built from (left empty when
// the call was cancelled before it was known).
std::vector<TracedLayer> layers(const ImageBitmap& bitmap, const TraceOptions& options, int scale,
                                const CancelToken& cancel = {},
                                ForegroundAlpha* foreground = nullptr);

// How a trace may share its outlining among threads; absent values mean the
// builder's own choice (one thread per CPU, at most 8, for large enough
// images; 256 MB of planes and work grids in flight). The result never
// depends on them.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

struct Parallelism {
  std::optional<unsigned> workers;          // 1: everything on the caller's thread
  std::optional<std::size_t> memoryBudget;  // bytes of outlining jobs in flight
  // Starts a worker running the given function, or throws std::system_error
  // when no thread can be had; empty: a plain std::thread. Without any worker
  // the outlining goes on on the caller's thread.
  ThreadStarter startThread;
  // Rows in each band the long passes over a plane are split into; absent:
  // chosen by the plane's size and the workers (one band without workers).
  // Results never depend on it.
  std::optional<std::size_t> bandRows;
};

// The same with the parallelism given.
std::vector<TracedLayer> layers(const ImageBitmap& bitmap, const TraceOptions& options, int scale,
                                const Parallelism& threads, const CancelToken& cancel = {},
                                ForegroundAlpha* foreground = nullptr);

// Painting order: larger weight first, then the smaller colour text, then
// the higher opacity.
bool paintsBefore(const LayerItem& a, const LayerItem& b);

// Stable sort into painting order.
void sortForPainting(std::vector<LayerItem>& items);

// The id of one colour: "#rrggbb" the first time its text is seen, then
// "#rrggbb-2", "#rrggbb-3"... `used` counts each text seen so far.
std::string layerID(const RGB& color, std::map<std::string, int>& used);

// The ids of the ordered layers' colours, in the same order.
std::vector<std::string> layerIDs(const std::vector<RGB>& colors);

// Pairs ids and ordered items, element by element, into layers.
std::vector<TracedLayer> makeLayers(std::vector<std::string> ids, std::vector<LayerItem> items);

}  // namespace ColorLayers
}  // namespace sketchloom
