// Placeholder until this part is built.
#include "station/Registration.hpp"
namespace zorb {
void runRegistration(Console&, StationSettings&, const std::filesystem::path&) {}
}
