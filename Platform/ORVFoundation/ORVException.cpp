/*
 * Implements the foundation library's exceptions, whose base class owns the text that what()
 * returns.
 */
#include "ORVFoundation/ORVException.h"

#include <utility>

namespace ORV {

Exception::Exception(std::string description) : mDescription(std::move(description)) {}
Exception::~Exception() = default;
const char* Exception::what() const noexcept {
    return mDescription.c_str();
}

NullInterfaceException::NullInterfaceException()
    : Exception("A NULL interface pointer has been dereferenced.") {}
NullInterfaceException::~NullInterfaceException() = default;

// Gives callers one function to call instead of a throw expression of their own.
void ThrowNullInterface() {
    throw NullInterfaceException();
}

}  // namespace ORV
