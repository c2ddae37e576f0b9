// The program's own providers (see header).
#include "generaldb/ADOProviders.h"

#include "generaldb/ADOAccessProvider.h"
#include "generaldb/ADOPostgreSQLProvider.h"
#include "generaldb/ADOProviderRegistry.h"
#include "generaldb/ADOSQLiteProvider.h"

#include <mutex>

namespace {

void RegisterBuiltins()
{
    static std::once_flag once;
    // call_once runs the three registrations exactly once, even when several threads look up at
    // the same time. Registrations made before the first lookup sit ahead of the built-ins, so a
    // built-in wins over them.
    std::call_once(once, [] {
        RegisterSQLiteProvider();
        RegisterAccessProviders();
        RegisterPostgreSQLProvider();
    });
}

}  // namespace

TADOProviderOpen FindADOProvider(const QString& AName)
{
    RegisterBuiltins();
    return RegisteredADOProvider(AName);
}

// An empty function converts to false.
bool ADOProviderKnown(const QString& AName) { return static_cast<bool>(FindADOProvider(AName)); }
