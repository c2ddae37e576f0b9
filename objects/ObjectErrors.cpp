/*
 * Builds the position-error message from the rejected index and the list count.
 */
#include "objects/ObjectErrors.h"

EListError EListError::OutOfRange(int Index, int Count)
{
    return EListError(QStringLiteral("Listenindex %1 außerhalb des gültigen Bereichs (Anzahl %2)")
                          .arg(Index)
                          .arg(Count));
}
