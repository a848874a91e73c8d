// Placeholder until this part is built.
#include "catalogue/CatalogueTable.hpp"
namespace zorb {
const char* const kCatalogueTable = "";
}
