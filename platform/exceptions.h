// The root of every error the suite raises, and the errors the host runtime itself reports
// (conversion, input/output, arithmetic, memory).
#pragma once

#include <exception>
#include <string>

namespace zeb {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}

  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }

 private:
  std::string FMessage;
};

// A text that does not convert to the requested type.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A file or stream operation that failed (cannot open, short read, write error).
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// Floating-point faults. C++ arithmetic does not trap, so code that promises to raise
// them tests for the condition and throws.
class EMathError : public Exception {
 public:
  using Exception::Exception;
};

class EZeroDivide : public EMathError {
 public:
  using EMathError::EMathError;
};

class EOverflow : public EMathError {
 public:
  using EMathError::EMathError;
};

class EInvalidOp : public EMathError {
 public:
  using EMathError::EMathError;
};

class EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

// An index outside the valid range of a platform container.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace zeb
