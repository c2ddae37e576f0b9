// Basic types every layer shares: the root object class under all classes of
// the system, the date-time value (days since 30.12.1899 as a double), the
// Variant, and the root of our exception types. Owning lists destroy their
// items only through TObject's virtual destructor.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <exception>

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

// Root of the exceptions of every layer (each layer derives its own type).
// Message() is the text shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message);
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;  // what() needs storage that lives as long as the exception
};

// A text that does not convert to the value asked for (dates, numbers).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
