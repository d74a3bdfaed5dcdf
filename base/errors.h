#pragma once

#include <stdexcept>
#include <string>

// Every failure a user can meet carries the text that is shown to them.
class VfdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OverflowError : public VfdError {
public:
    OverflowError() : VfdError("Overflow") { }
};

class SubscriptError : public VfdError {
public:
    SubscriptError() : VfdError("Subscript out of range") { }
};
