#include "sim/Modules.h"

#include "sim/Text.h"

namespace sim {
namespace {

struct Catalogue {
    std::mutex mutex;
    std::map<std::wstring, Modules::Provider> providers;
};

Catalogue& catalogue()
{
    static Catalogue* instance = new Catalogue; // providers may be registered by static initialisers
    return *instance;
}

} // namespace

std::wstring Modules::key(std::wstring_view fileName)
{
    std::wstring name(fileName);
    if (name.find(L'.') == std::wstring::npos)
        name += L".dll";
    else if (!name.empty() && name.back() == L'.')
        name.pop_back(); // "name." means a file without an extension
    return foldCase(name);
}

void Modules::add(std::wstring fileName, EntryPoints entries)
{
    std::lock_guard guard(mutex_);
    libraries_[key(fileName)] = std::move(entries);
}

void Modules::remove(std::wstring_view fileName)
{
    std::lock_guard guard(mutex_);
    libraries_[key(fileName)] = std::nullopt;
}

std::optional<EntryPoints> Modules::find(std::wstring_view fileName)
{
    const std::wstring name = key(fileName);
    {
        std::lock_guard guard(mutex_);
        const auto found = libraries_.find(name);
        if (found != libraries_.end())
            return found->second;
    }
    Provider provider;
    {
        Catalogue& all = catalogue();
        std::lock_guard guard(all.mutex);
        const auto found = all.providers.find(name);
        if (found == all.providers.end())
            return std::nullopt;
        provider = found->second;
    }
    return provider(machine_);
}

void Modules::provide(std::wstring fileName, Provider provider)
{
    Catalogue& all = catalogue();
    std::lock_guard guard(all.mutex);
    all.providers[key(fileName)] = std::move(provider);
}

} // namespace sim
