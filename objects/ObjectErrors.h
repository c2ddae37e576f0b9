// Exceptions of the data object layer: list position errors of the owning
// lists, and the conversion error raised when a typed value cannot be turned
// into the stored text of a property. Every message names what was being done
// and with which value, so it can be shown to the user as it is.
#pragma once

#include "common/SystemTypes.h"

// A position outside the valid range of an owning list (or a list of
// positions that names no valid entry).
class EListError : public Exception {
public:
    using Exception::Exception;
    // "Listenindex <Index> außerhalb des gültigen Bereichs (Anzahl <Count>)"
    static EListError OutOfRange(int Index, int Count);
};

// A value that cannot be converted to the kind a property needs (null for a
// Boolean, a text that is no number for a number). It is a conversion error,
// so handlers of EConvertError see it too.
class EVariantError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// Wrong use of an object of this layer (for example a structure created
// without a field list).
class EObjectError : public Exception {
public:
    using Exception::Exception;
};
