// Where the text of a cipher failure goes. A wrong key ends in one, so every password slot
// that does not fit an image reports: a folder of images gave a line per image and slot. By
// default the text goes nowhere; a caller that wants it asks for standard output or passes a
// stream of its own (tests and benchmarks).
#pragma once

#include <iostream>
#include <ostream>
#include <string_view>

namespace veilmark::crypto {

class FailureSink {
 public:
  FailureSink() = default;  // silent
  explicit FailureSink(std::ostream& out) : out_(&out) {}
  static FailureSink Silent() { return FailureSink(); }
  static FailureSink StandardOutput() { return FailureSink(std::cout); }

  void Report(std::string_view text) const {
    if (out_) *out_ << text << '\n';
  }

 private:
  std::ostream* out_ = nullptr;
};

}  // namespace veilmark::crypto
