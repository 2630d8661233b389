/*
 * Converts one image in memory: convert and convertFile differ only in the decoder they hand to
 * traceAndRender, which decodes, traces with the given worker count and renders the named export
 * file. Every memory shortfall becomes Failure::tooLarge, whether the decoder reports it, the
 * tracer's status shows it or a bad_alloc is thrown. threadShare and convertMemoryEstimate supply
 * the per-input thread count and byte cost that the scheduler in the header uses.
 */
#include "export/ConvertImages.h"

#include <cmath>
#include <limits>
#include <new>

#include "export/ExportNames.h"
#include "export/ExportRendering.h"
#include "model/ImageDecoder.h"
#include "sketchloom/ColorLayers.h"
#include "sketchloom/Tracer.h"

namespace sketchloom {

QString ConvertImages::inputName(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A leading dot starts a hidden name, not an extension.
  const QString name = dot > 0 ? fileName.left(dot) : fileName;
  // Because the extension is cut only at a dot past the first character, the stem is empty only
  // when the whole file name is.
  return name.isEmpty() ? QStringLiteral("Image") : name;
}

QString ConvertImages::unreadableMessage(const QString& name) {
  return QStringLiteral("\u201C%1\u201D isn't an image Sketchloom can read.").arg(name);
}

QString ConvertImages::notFoundMessage(const QString& name) {
  return QStringLiteral("\u201C%1\u201D can't be found.").arg(name);
}

QString ConvertImages::tooLargeMessage(const QString& name) {
  return QStringLiteral("\u201C%1\u201D is too large to trace with the memory available.")
      .arg(name);
}

namespace {

// Traces what `decode` gives and renders it: absent, with `failure` set when
// asked for, when there is nothing to trace or the memory does not suffice.
template <class Decode>
std::optional<ConvertedFile> traceAndRender(Decode decode, const QString& name, ExportFormat format,
                                            const ConversionSettings& settings,
                                            const QString& prefix, const QString& suffix,
                                            ConvertImages::Failure* failure, unsigned threads) {
  using Failure = ConvertImages::Failure;
  // Records the reason only when the caller passed somewhere to keep it, and yields the absent
  // result.
  auto fail = [failure](Failure why) -> std::optional<ConvertedFile> {
    if (failure) *failure = why;
    return std::nullopt;
  };
  try {
    // The reason starts as unreadable, so any decode failure not reported as tooLarge counts as
    // unreadable.
    ImageDecoder::Failure decodeFailure = ImageDecoder::Failure::unreadable;
    const std::optional<ImageBitmap> bitmap = decode(&decodeFailure);
    if (!bitmap)
      return fail(decodeFailure == ImageDecoder::Failure::tooLarge ? Failure::tooLarge
                                                                   : Failure::unreadable);
    WorkStatus status = WorkStatus::finished;
    ColorLayers::Parallelism parallelism;
    // Zero leaves the worker count Parallelism chooses by default.
    if (threads > 0) parallelism.workers = threads;
    const TraceResult result =
        Tracer::trace(*bitmap, settings.trace, {}, nullptr, &status, parallelism);
    // An empty drawing in place of an image that did not fit would be a
    // failure passed off as success.
    if (status == WorkStatus::outOfMemory) return fail(Failure::tooLarge);
    // The rendered data, its file name and its content type all come from this one base name,
    // built from the prefix, the input name and the suffix.
    const QString base = exportBaseName(prefix, name, suffix);
    return ConvertedFile{renderExportData(result, {}, settings.output, base.toStdString(), format),
                         exportFileName(base, format).toStdString(),
                         std::string(format.contentType())};
  } catch (const std::bad_alloc&) {
    // A bad_alloc from decoding, tracing or rendering ends here, so no exception leaves the
    // conversion for lack of memory.
    return fail(Failure::tooLarge);
  }
}

}  // namespace

std::optional<ConvertedFile> ConvertImages::convert(const QString& name, const QByteArray& bytes,
                                                    const QByteArray& formatHint,
                                                    ExportFormat format,
                                                    const ConversionSettings& settings,
                                                    const QString& prefix, const QString& suffix,
                                                    Failure* failure, unsigned threads) {
  return traceAndRender(
      [&](ImageDecoder::Failure* why) {
        return ImageDecoder::bitmapFromData(bytes, formatHint, why);
      },
      name, format, settings, prefix, suffix, failure, threads);
}

std::optional<ConvertedFile> ConvertImages::convertFile(
    const QString& name, const std::filesystem::path& path, ExportFormat format,
    const ConversionSettings& settings, const QString& prefix, const QString& suffix,
    Failure* failure, unsigned threads) {
  return traceAndRender(
      [&](ImageDecoder::Failure* why) { return ImageDecoder::bitmapFromFile(path, why); }, name,
      format, settings, prefix, suffix, failure, threads);
}

unsigned threadShare(unsigned threads, std::size_t cost, std::size_t unfinishedCost,
                     std::size_t unfinishedCount) {
  // With one thread or none there is nothing to divide.
  if (threads <= 1) return 1;
  // Worked numbers: 8 threads and a cost of 600 among 800 unfinished gives 6; with no cost known
  // and 3 inputs unfinished, 8/3 rounds to 3; a cost of 1 among 800 rounds to 0 and is raised to 1
  // by the clamp.
  const double share = unfinishedCost > 0
                           ? double(threads) * double(cost) / double(unfinishedCost)
                           : double(threads) / double(std::max<std::size_t>(unfinishedCount, 1));
  return unsigned(std::clamp(std::lround(share), 1L, long(threads)));
}

std::size_t convertMemoryEstimate(const std::filesystem::path& path) {
  const QSize size = ImageDecoder::sizeOf(path);
  // An invalid size gives 0, the cost for an input whose header tells nothing.
  if (!size.isValid()) return 0;
  // A header may promise up to 2^31 pixels a side: past what a size can
  // count, the estimate stays at the largest, which no budget holds.
  std::size_t pixels = 0, bytes = 0;
  // Each product is checked, so an overflow returns the largest size instead of a small wrapped
  // value that would let the image pass the budget.
  if (__builtin_mul_overflow(std::size_t(size.width()), std::size_t(size.height()), &pixels) ||
      __builtin_mul_overflow(pixels, ImageDecoder::planesBytesPerPixel, &bytes))
    return std::numeric_limits<std::size_t>::max();
  return bytes;
}

}  // namespace sketchloom
