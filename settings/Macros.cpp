// Macros: a macro looked up by its name.
#include "settings/AppSettings.h"

std::string AppSettings::FindMacro(const std::string& name) const {
    auto it = macros.find(LowerCase(name));
    return it == macros.end() ? std::string() : it->second;
}
