// Placeholder until this part is built.
#include "station/Settings.hpp"
#include "shell/Failure.hpp"
namespace zorb {
StationSettings loadSettings(const std::filesystem::path&) { fail(FailureKind::FileNotFound); }
void saveSettings(const StationSettings&, const std::filesystem::path&) {}
}
