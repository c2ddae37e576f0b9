// The registry that maps a Provider name of a connection string to the
// function that opens a session for it. It names no provider: each provider
// registers itself (see ADOProviders.h for the program's own). Thread-safe.
#pragma once

#include "generaldb/ADOProvider.h"

#include <QString>

#include <functional>

// Registers a provider under a name (compared case-insensitively), or for every
// name AMatches accepts. A later registration wins over an earlier one for the
// same name, so an engine can take over a name that has a placeholder.
void RegisterADOProvider(const QString& AName, TADOProviderOpen AOpen);
void RegisterADOProvider(std::function<bool(const QString&)> AMatches, TADOProviderOpen AOpen);
// The opening function registered last for this name; empty when there is none.
TADOProviderOpen RegisteredADOProvider(const QString& AName);
