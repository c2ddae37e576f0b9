// The provider registry (see header).
#include "generaldb/ADOProviderRegistry.h"

#include <QList>

#include <mutex>

namespace {

// Pairs a name test with the opener to return when the test accepts a looked-up name.
struct TProviderEntry {
    std::function<bool(const QString&)> Matches;
    TADOProviderOpen Open;
};

struct TProviderRegistry {
    std::mutex Lock;
    QList<TProviderEntry> Entries;  // later entries win
};

// The function-local static is built on first use, so registration works even from code that runs
// before main.
TProviderRegistry& Registry()
{
    static TProviderRegistry registry;
    return registry;
}

}  // namespace

void RegisterADOProvider(const QString& AName, TADOProviderOpen AOpen)
{
    // Wraps the name in a case-insensitive equality test, so "SQLite" and "sqlite" match the same
    // entry.
    RegisterADOProvider([AName](const QString& name) { return name.compare(AName, Qt::CaseInsensitive) == 0; },
                        std::move(AOpen));
}

void RegisterADOProvider(std::function<bool(const QString&)> AMatches, TADOProviderOpen AOpen)
{
    TProviderRegistry& reg = Registry();
    std::lock_guard<std::mutex> guard(reg.Lock);
    reg.Entries.append({std::move(AMatches), std::move(AOpen)});
}

TADOProviderOpen RegisteredADOProvider(const QString& AName)
{
    TProviderRegistry& reg = Registry();
    std::lock_guard<std::mutex> guard(reg.Lock);
    // Walks the entries newest first, so the first match found is the latest registration for that
    // name.
    for (auto it = reg.Entries.crbegin(); it != reg.Entries.crend(); ++it)
        if (it->Matches(AName))
            return it->Open;
    // An empty function here is what callers test to decide that no provider exists.
    return {};
}
