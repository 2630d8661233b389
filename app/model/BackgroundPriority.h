#pragma once

namespace sketchloom {

// Lowers the calling thread's scheduling priority (its nice value) for the
// rest of its life, once per thread; threads it starts later inherit it. For
// pool threads that trace and decode: with every core busy tracing, the GUI
// thread still gets the processor as soon as it has something to do, so the
// window keeps answering while a batch of images is traced.
void useBackgroundPriority();

}  // namespace sketchloom
