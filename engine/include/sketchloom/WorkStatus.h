#pragma once

namespace sketchloom {

// How a long engine call ended. Cancelled work and work that ran out of
// memory both give the call's empty result; a caller that must tell them
// apart (to say an image is too large rather than trace it again later) asks
// for this alongside.
enum class WorkStatus {
  finished,     // the result is the whole answer
  cancelled,    // the cancel token stopped the work
  outOfMemory,  // an allocation failed; nothing of the work is kept
};

}  // namespace sketchloom
