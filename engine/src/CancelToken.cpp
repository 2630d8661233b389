/*
 * Tells long-running work when to stop, either because a std::stop_token requests it or because a
 * set number of polls has been reached. The state lives behind a shared pointer.
 */
#include "sketchloom/CancelToken.h"

namespace sketchloom {

CancelToken::CancelToken(std::stop_token token) : state_(std::make_shared<State>()) {
  state_->stop = std::move(token);
  state_->hasStop = true;
}

CancelToken CancelToken::cancelled() { return afterPolls(1); }

CancelToken CancelToken::afterPolls(long k) {
  CancelToken token;
  token.state_ = std::make_shared<State>();
  token.state_->cancelAtPoll = k < 1 ? 1 : k;
  return token;
}

bool CancelToken::isCancelled() const {
  if (!state_) return false;
  // Every check counts as one poll, so afterPolls(3) answers true from the third call on.
  const long poll = state_->polls.fetch_add(1, std::memory_order_relaxed) + 1;
  if (state_->cancelAtPoll > 0 && poll >= state_->cancelAtPoll) return true;
  return state_->hasStop && state_->stop.stop_requested();
}

long CancelToken::pollCount() const {
  return state_ ? state_->polls.load(std::memory_order_relaxed) : 0;
}

}  // namespace sketchloom
