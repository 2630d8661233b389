#pragma once

// The bottom bar of the detail view: the zoom controls, the status message,
// the overlay's opacity slider and, at the trailing edge, the output actions
// (drag, View Code, copy, export), or "Tracing…" before the first trace.
//
// Every control stays whole at every width the window allows. The actions
// come first: they keep their labels while the others, at their least, leave
// room for them. As the bar narrows, the free space goes first; then the
// slider shrinks to a width it can still be aimed at and drops its end
// symbols; then the status message is cut; then the actions drop their labels
// and close up; then the slider shrinks to the least it can still be dragged
// in; and last the status line gives way altogether. The bar's minimum width
// is what that last step needs, so the window never cuts a control.

#include <memory>
#include <optional>
#include <utility>

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QSlider;
class QToolButton;

namespace sketchloom {

class AppModel;
class CopyMenu;
class DragOutChip;
class ExportMenu;
class StatusLine;
class TraceItem;
class ZoomControls;

// What the bar has to place, in points.
struct BottomBarRoom {
  int zoom = 0;  // the zoom controls, always whole
  bool status = false;
  int statusMinimum = 0;  // the check mark and an ellipsis
  int statusIdeal = 0;    // the whole message
  bool slider = false;
  int sliderSymbols = 0;  // the slider's two end symbols with their gaps
  bool trailing = false;  // the actions, or "Tracing…"
  int trailingLabels = 0;
  int trailingIcons = 0;

  bool operator==(const BottomBarRoom&) const = default;
};

// How the bar places it.
struct BottomBarFit {
  bool labels = true;  // the actions show their labels (else icons only)
  bool statusShown = false;
  int status = 0;  // the status line's width
  bool sliderSymbols = false;
  int slider = 0;  // the slider's own width, without its symbols

  bool operator==(const BottomBarFit&) const = default;
};

class DetailBottomBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int padding = 20;
  static constexpr int spacing = 12;
  // The actions close up to this when they show icons only.
  static constexpr int iconSpacing = 6;
  // The slider keeps this while anything else can give way, and is never
  // narrower than the least.
  static constexpr int sliderComfortable = 72;
  static constexpr int sliderLeast = 48;
  // Of the slider with its symbols.
  static constexpr int sliderMaximum = 180;

  static BottomBarFit fit(const BottomBarRoom& room, int width);
  static int minimumWidth(const BottomBarRoom& room);
  static int idealWidth(const BottomBarRoom& room);

  DetailBottomBar(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent = nullptr);

  // Brings every control up to date with the model and the image;
  // `codeAvailable`: the displayed SVG text is there for View Code.
  void refresh(bool codeAvailable);

  const BottomBarFit& currentFit() const { return fit_; }
  bool actionsShowLabels() const { return fit_.labels; }
  QToolButton* viewCodeButton() const { return viewCode_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The controls have been placed anew (the View Code button may have moved).
  void placed();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildSlider();
  void buildActions();
  // Asks the controls what they need; `room_` keeps the answer.
  BottomBarRoom measureRoom() const;
  // The actions' widths with labels and with icons only, measured once for a
  // font, a style and a default format.
  std::pair<int, int> actionWidths() const;
  void showActionLabels(bool labels) const;
  // Measures the room again and tells the layout around the bar when it has
  // changed: whenever a control or what the bar shows may have changed.
  void updateRoom();
  // Fits the controls into the bar's width and places them.
  void place();

  AppModel& model_;
  std::shared_ptr<TraceItem> item_;

  ZoomControls* zoom_;
  StatusLine* status_;
  QWidget* opacity_;
  QSlider* slider_;
  QLabel* sliderMinimumSymbol_;
  QLabel* sliderMaximumSymbol_;
  QWidget* actions_;
  QHBoxLayout* actionsRow_;
  DragOutChip* dragChip_;
  QToolButton* viewCode_;
  CopyMenu* copyMenu_;
  ExportMenu* exportMenu_;
  QLabel* tracing_;

  bool wantsStatus_ = false;
  bool wantsSlider_ = false;
  bool wantsActions_ = false;
  bool wantsTracing_ = false;
  mutable std::optional<std::pair<int, int>> actionWidths_;
  BottomBarFit fit_;
  BottomBarRoom room_;
  bool placing_ = false;
};

}  // namespace sketchloom
