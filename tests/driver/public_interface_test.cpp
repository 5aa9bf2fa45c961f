// The command line is a user of the library like any other: its files include the public header,
// each other, and system headers, never a header of the library's internals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The quoted includes of a source file, in order.
std::vector<std::string> quoted_includes(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
    size_t open = line.find('"', at);
    if (open == std::string::npos) continue;
    names.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
  }
  return names;
}

}  // namespace

TEST(PublicInterface, TheDriverIncludesOnlyTheLibraryHeaderAndItsOwnFiles) {
  std::filesystem::path folder = std::filesystem::path(VERBIT_SOURCE_DIR) / "src" / "driver";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    ++files;
    for (const std::string& name : quoted_includes(entry.path())) {
      bool own = name.rfind("driver/", 0) == 0 && std::filesystem::exists(folder / name.substr(7));
      EXPECT_TRUE(own || name == "verbit.h") << entry.path().filename().string() << " includes \"" << name << "\"";
    }
  }
  EXPECT_GT(files, 0) << "no sources in " << folder.string();
}
