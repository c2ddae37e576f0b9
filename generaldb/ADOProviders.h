// The providers this program brings: SQLite, Access (Jet 4 and ACE) and
// PostgreSQL. The one place that names them; they register with the
// registry once, before the first lookup, so that later registrations win.
#pragma once

#include "generaldb/ADOProvider.h"

#include <QString>

// The provider for this name (built-ins registered first); empty when none is known.
TADOProviderOpen FindADOProvider(const QString& AName);
// True when a provider is registered for this name.
bool ADOProviderKnown(const QString& AName);
