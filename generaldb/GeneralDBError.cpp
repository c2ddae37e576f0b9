/*
 * Builds the layer's exception, keeping engine text and statement beside the user message.
 */
#include "generaldb/GeneralDBError.h"

EGeneralDBError::EGeneralDBError(const QString& AMessage, const QString& AEngineText,
                                 const QString& AStatement)
    : Exception(AMessage), FEngineText(AEngineText), FStatement(AStatement)
{
}
