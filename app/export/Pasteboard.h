#pragma once

#include <memory>

#include <QObject>

class QMimeData;

namespace sketchloom {

// Where copies go. The change count moves with every write, ours or another
// program's, so a copy whose render was overtaken can tell and stay silent.
class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  virtual long long changeCount() const = 0;
  // Replaces everything on the pasteboard with these representations.
  virtual void setContents(std::unique_ptr<QMimeData> contents) = 0;
};

// The desktop's clipboard.
class SystemPasteboard final : public QObject, public Pasteboard {
  Q_OBJECT

 public:
  // Created on first use, on the GUI thread; it starts counting from then on.
  static SystemPasteboard& general();

  long long changeCount() const override { return changeCount_; }
  void setContents(std::unique_ptr<QMimeData> contents) override;

 private:
  SystemPasteboard();
  long long changeCount_ = 0;
};

}  // namespace sketchloom
