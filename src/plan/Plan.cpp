// Placeholder until this part is built.
#include "plan/Plan.hpp"
#include <ostream>
namespace zorb {
int runPlanCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err, const std::string&,
                   const std::string&) {
    err << "zorb: plan is not built yet\n";
    return 2;
}
}  // namespace zorb
