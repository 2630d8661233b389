#pragma once

// The tests on the open images that decide which menu commands apply. Each
// reads the model as it is at the moment of the call.

namespace sketchloom {

class AppModel;

namespace rules {

// Exactly one id is selected and it names an open image.
bool oneSelectedImage(const AppModel& model);
// ... and that image has a result (a retrace in progress keeps the old one).
bool oneTracedImage(const AppModel& model);
// Something is selected and every selected image has a result.
bool selectionTraced(const AppModel& model);
// Images are open and every one has a result.
bool allTraced(const AppModel& model);
// A selected image came from a file (pasted images have none).
bool aSelectedFile(const AppModel& model);
bool somethingSelected(const AppModel& model);

}  // namespace rules
}  // namespace sketchloom
