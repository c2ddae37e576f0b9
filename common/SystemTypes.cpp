/*
 * Defines TObject's out-of-line virtual destructor and stores Exception's message together with
 * the UTF-8 copy that what() returns.
 */
#include "common/SystemTypes.h"

TObject::~TObject() = default;

Exception::Exception(const QString& message)
    : FMessage(message), FUtf8(message.toUtf8())
{
}
