#pragma once
// The version of this build as the package names it: the release, then the
// commit's date and hash (1.44+git20260101.abcdef0), or the bare release
// when the tree came without its history. The build writes its definition.

namespace zorb {

const char* packageVersion();

}  // namespace zorb
