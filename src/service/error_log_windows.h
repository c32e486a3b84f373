// Where the service on Windows keeps the copy of its standard error.
#pragma once

#include <filesystem>
#include <vector>

namespace vlet {

// "vlet.log" in the working folder, where the lock and key are; then, for a service started
// in a folder it cannot write (the system folder, as a Run value starts it, or a read-only
// folder), "%LOCALAPPDATA%\vlet\vlet.log", the installer's working folder. The second is left
// out when LOCALAPPDATA is unset.
std::vector<std::filesystem::path> errorLogCandidates();

}  // namespace vlet
