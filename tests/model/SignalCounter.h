/*
 * Counts emissions of one signal through a lambda connection that the destructor cuts, so the
 * counter may go before its sender; take() returns the count and restarts it at zero.
 */
#pragma once

// Counts how often a signal is emitted.

#include <utility>

#include <QObject>

namespace sketchloom::testing {

class SignalCounter {
 public:
  template <class Sender, class Signal>
  SignalCounter(const Sender* sender, Signal signal) {
    connection_ = QObject::connect(sender, signal, [this] { ++count_; });
  }
  ~SignalCounter() { QObject::disconnect(connection_); }
  SignalCounter(const SignalCounter&) = delete;
  SignalCounter& operator=(const SignalCounter&) = delete;

  int count() const { return count_; }
  int take() { return std::exchange(count_, 0); }

 private:
  QMetaObject::Connection connection_;
  int count_ = 0;
};

}  // namespace sketchloom::testing
