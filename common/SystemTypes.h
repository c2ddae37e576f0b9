// Basic types every layer shares: the root object class under all classes of
// the system, the date-time value (days since 30.12.1899 as a double) and the
// Variant. Owning lists destroy their items only through TObject's virtual
// destructor.
#pragma once

#include <QString>
#include <QVariant>

// Root of every class of the system. Owning lists hold TObject pointers and
// free them through the virtual destructor.
class TObject {
public:
    TObject() = default;
    virtual ~TObject();
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
};

// Date-time value: whole part = days since 30 December 1899, fraction = time of day.
using TDateTime = double;

// The typed value handed between property bags, result fields and parameters.
using Variant = QVariant;
