#pragma once

#include <stdexcept>
#include <string>

// What kind of failure a user meets: the command line's exit status and the
// window's message come from it, each in one place.
enum class ErrorKind {
    Usage,  // the command was written wrongly
    Unreadable,  // an input could not be opened or read
    Unsupported,  // a picture of a kind this program does not read
    Damaged,  // an input that is not what it claims, or cut short
    TooLarge,  // an input over one of the limits
    WriteFailed,  // an output could not be written
    Mismatch,  // a check found a difference
    Internal,  // a step of the conversion itself failed (overflow, subscript, capture)
};

// Every failure a user can meet carries the text that is shown to them.
class VfdError : public std::runtime_error {
public:
    explicit VfdError(const std::string& message, ErrorKind kind = ErrorKind::Internal)
        : std::runtime_error(message), kind_(kind)
    {
    }
    ErrorKind Kind() const { return kind_; }

private:
    ErrorKind kind_;
};

// A refusal about a file or stream names it first, then the step in lower
// case, then the reason, as other tools word theirs: "logo.png: cannot load:
// not a picture".
inline std::string Refusal(const std::string& name, const std::string& step, const std::string& reason)
{
    return name + ": " + step + ": " + reason;
}

class OverflowError : public VfdError {
public:
    OverflowError() : VfdError("Overflow") { }
};

class SubscriptError : public VfdError {
public:
    SubscriptError() : VfdError("Subscript out of range") { }
};
