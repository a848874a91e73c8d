#pragma once

namespace zorb {

// The 232 records as a readable table, one a line: the position, "|", the
// record text exactly as stored, and optionally "  # " and a comment.
extern const char* const kCatalogueTable;

}  // namespace zorb
