// sketchloom-paint-bench: painting one preview pane, as the window does on
// every frame of a zoom or pan, with the largest corpus image (the 3000-pixel
// logo) and its trace. Each frame must fit in one 60 Hz frame (16 ms).
//
//   sketchloom-paint-bench [--corpus DIR] [Google Benchmark flags]

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "model/ImageDecoder.h"
#include "sketchloom/Tracer.h"
#include "views/PreviewDrawing.h"
#include "views/ViewportGeometry.h"

namespace sketchloom::bench {
namespace {

// A pane of the side-by-side comparison in the window's default size.
constexpr int paneWidth = 500;
constexpr int paneHeight = 520;

std::string corpusFolder = SKETCHLOOM_CORPUS_DIR;

struct Sample {
  QImage image;
  std::shared_ptr<const ArtworkPaths> paths;
  std::size_t nodes = 0;
};

Sample load(const std::string& name) {
  Sample s;
  const std::string path = corpusFolder + "/large/" + name;
  std::optional<DecodedImage> decoded = ImageDecoder::decodeFile(QString::fromStdString(path));
  if (!decoded) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  const TraceResult result = Tracer::trace(decoded->bitmap);
  s.image = decoded->preview;
  s.nodes = result.nodeCount();
  s.paths = makeArtworkPaths(Artwork::unframed(result));
  return s;
}

// The largest image: few nodes on a large canvas.
const Sample& largest() {
  static const Sample sample = load("simple-icons-opensourceinitiative-3000-on-ffffff.png");
  return sample;
}

// The large image with the most nodes, for the cost of outlines and markers.
const Sample& busiest() {
  static const Sample sample = load("breeze-darktable-2048.png");
  return sample;
}

Viewport zoomed(double zoom) {
  Viewport viewport;
  viewport.zoom = zoom;
  return viewport;
}

QImage pane() {
  QImage image(paneWidth, paneHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

QRectF imageRect(const QImage& image, double zoom) {
  return fittedRect(QSizeF(image.size()), QSizeF(paneWidth, paneHeight), zoomed(zoom));
}

QColor layerColour(const TracedLayer& layer) {
  return QColor::fromRgbF(float(layer.color.r / 255), float(layer.color.g / 255),
                          float(layer.color.b / 255), float(layer.opacity));
}

// The traced pane: the checkerboard and the artwork, outlines on (or off).
void tracedPane(benchmark::State& state, const Sample& sample) {
  const double zoom = double(state.range(0));
  const bool outlines = state.range(1) != 0;
  QImage target = pane();
  const QRectF rect = imageRect(sample.image, zoom);
  for (auto _ : state) {
    QPainter painter(&target);
    painter.setClipRect(target.rect());
    paintPreviewBackground(painter, QRectF(target.rect()), PreviewBackground::checkerboard, 10,
                           ColorScheme::light);
    paintArtwork(painter, *sample.paths, layerColour, rect, outlines, QColor(0, 122, 255));
  }
  state.counters["nodes"] = double(sample.nodes);
}
void BM_TracedPane(benchmark::State& state) { tracedPane(state, largest()); }
void BM_TracedPaneBusy(benchmark::State& state) { tracedPane(state, busiest()); }

BENCHMARK(BM_TracedPane)
    ->ArgNames({"zoom", "outlines"})
    ->Args({1, 1})
    ->Args({8, 1})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TracedPaneBusy)
    ->ArgNames({"zoom", "outlines"})
    ->Args({1, 1})
    ->Args({8, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

// The original pane: the checkerboard and the bitmap, reduced at fit, with
// hard pixel edges far enlarged (64× of 3000 pixels is 190,000 points wide).
void BM_OriginalPane(benchmark::State& state) {
  const Sample& sample = largest();
  const double zoom = double(state.range(0));
  QImage target = pane();
  const QRectF rect = imageRect(sample.image, zoom);
  for (auto _ : state) {
    QPainter painter(&target);
    painter.setClipRect(target.rect());
    paintPreviewBackground(painter, QRectF(target.rect()), PreviewBackground::checkerboard, 10,
                           ColorScheme::light);
    paintBitmap(painter, sample.image, rect);
  }
}
BENCHMARK(BM_OriginalPane)->ArgName("zoom")->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

// The first reduced paint of an image, which makes its halvings once; later
// paints reuse them.
void BM_FirstReducedPaint(benchmark::State& state) {
  const Sample& sample = largest();
  QImage target = pane();
  const QRectF rect = imageRect(sample.image, 1);
  for (auto _ : state) {
    state.PauseTiming();
    const QImage fresh = sample.image.copy();  // a new image: nothing cached for it
    state.ResumeTiming();
    QPainter painter(&target);
    painter.setClipRect(target.rect());
    paintBitmap(painter, fresh, rect);
  }
}
BENCHMARK(BM_FirstReducedPaint)->Unit(benchmark::kMillisecond);

// The checkerboard alone, under every pane.
void BM_Backdrop(benchmark::State& state) {
  QImage target = pane();
  for (auto _ : state) {
    QPainter painter(&target);
    painter.setClipRect(target.rect());
    paintPreviewBackground(painter, QRectF(target.rect()), PreviewBackground::checkerboard, 10,
                           ColorScheme::light);
  }
}
BENCHMARK(BM_Backdrop)->Unit(benchmark::kMillisecond);

// Once per trace result: the painter paths of every layer.
void BM_BuildPaths(benchmark::State& state) {
  const Sample& sample = largest();
  for (auto _ : state) benchmark::DoNotOptimize(makeArtworkPaths(sample.paths->artwork()));
}
BENCHMARK(BM_BuildPaths)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sketchloom::bench

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--corpus") == 0) {
      sketchloom::bench::corpusFolder = argv[i + 1];
      for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      break;
    }
  }
  // Fonts and images need a GUI application, drawn offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
