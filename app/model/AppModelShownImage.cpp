// The window makes a new detail view whenever the detail area switches to
// another kind of content, so a view cannot tell by itself that the image it
// shows differs from the one shown before the grid came in between. The
// model remembers it instead.

#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom {

void AppModel::shownImageMayHaveChanged() {
  const ItemPointer shown = singleSelectedItem();
  if (!shown || shown->id() == lastShownItemID_) return;
  lastShownItemID_ = shown->id();
  setViewport(Viewport::fit());
  setShowingCode(false);
}

}  // namespace sketchloom
