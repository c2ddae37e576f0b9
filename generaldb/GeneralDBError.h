// The one exception type of the database access layer: every failure of a
// connection, a statement or a result field ends up here with a German text
// for the user that names what was being done and on what, plus the engine's
// own text and the statement when there is one.
#pragma once

#include "common/SystemTypes.h"

class EGeneralDBError : public Exception {
public:
    // AMessage is the full text shown to the user; AEngineText is the engine's
    // own error text (may be empty), AStatement the statement concerned (may be empty).
    explicit EGeneralDBError(const QString& AMessage, const QString& AEngineText = QString(),
                             const QString& AStatement = QString());

    const QString& EngineText() const { return FEngineText; }
    const QString& Statement() const { return FStatement; }

private:
    QString FEngineText;  // the driver's / engine's message, unchanged
    QString FStatement;   // the command text that failed, as the layer held it
};
