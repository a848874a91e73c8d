#pragma once
// Golden pages: a page compared with a stored picture of its 25 text lines
// and its attribute letters. ZORB_UPDATE_GOLDEN=1 rewrites the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "shell/Headless.hpp"
#include "support/TempFolder.hpp"

namespace zorb::test {

inline std::string goldenPicture(const Page& page) { return pageText(page) + "\n" + pageAttributes(page); }

// name: a file below tests/golden/, without ".txt".
inline void expectGoldenPage(const Page& page, const std::string& name) {
    const std::string path = std::string(ZORB_SOURCE_DIR) + "/tests/golden/" + name + ".txt";
    const std::string actual = goldenPicture(page);
    const char* update = std::getenv("ZORB_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        writeFile(path, actual);
        return;
    }
    const std::optional<std::string> expected = readFile(path);
    ASSERT_TRUE(expected.has_value()) << "no golden picture " << path << "; run with ZORB_UPDATE_GOLDEN=1 to write it";
    EXPECT_EQ(*expected, actual) << "page differs from " << path;
}

}  // namespace zorb::test
