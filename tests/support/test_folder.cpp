// Throwaway game folders and level files for tests.
#include "support/test_folder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "stage/level_file.h"

namespace fs = std::filesystem;

fs::path ProjectFolder() { return TESSARUN_ASSET_DIR; }

// The working directory belongs to the whole process, so folders that overlap must end in reverse
// order of their making: each goes back to the one it started from.
TestFolder::TestFolder() : previous_(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "tessarun-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the six X's, so pattern must be writable and then holds
  // the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test folder");
  path_ = pattern;
  fs::copy(ProjectFolder() / "img", path_ / "img", fs::copy_options::recursive);
  fs::copy(ProjectFolder() / "sound", path_ / "sound", fs::copy_options::recursive);
  fs::current_path(path_);
}

TestFolder::~TestFolder() {
  std::error_code error;
  // The folder is left before it is removed. The error_code overloads keep the destructor from
  // throwing on a file system error.
  fs::current_path(previous_, error);
  fs::remove_all(path_, error);
}

void TestFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

void TestFolder::Remove(const std::string& name) const { fs::remove_all(path_ / name); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {

// The rows "#." and ".#" become "1,0\n0,1\n" with CollisionCsv's values.
std::string Csv(const std::vector<std::string>& rows, int (*value)(char)) {
  std::string csv;
  for (const std::string& row : rows) {
    for (size_t column = 0; column < row.size(); ++column) {
      if (column > 0) csv += ',';
      csv += std::to_string(value(row[column]));
    }
    csv += '\n';
  }
  return csv;
}

}  // namespace

std::string CollisionCsv(const std::vector<std::string>& rows) {
  return Csv(rows, [](char c) { return c == '#' ? 1 : 0; });
}

std::string MapCsv(const std::vector<std::string>& rows) {
  // stoi throws on a character that is no hexadecimal digit, so '#' and '.' must be turned into
  // digits first; 'f' gives 15.
  return Csv(rows, [](char c) { return std::stoi(std::string(1, c), nullptr, 16); });
}

std::vector<std::string> FlatLevel(int groundRow) {
  std::vector<std::string> rows(LevelRows, std::string(LevelColumns, '.'));
  // With groundRow 23, rows 23 to 26 are solid; from 27 on, none is. It must not be negative.
  for (int row = groundRow; row < LevelRows; ++row) rows[row].assign(LevelColumns, '#');
  return rows;
}

void WriteFixtureRunLevel(const TestFolder& folder, const std::string& runName) {
  // A name without '-' is taken whole, since substr then gets npos.
  const std::string level = runName.substr(0, runName.find('-'));
  if (level == "shipped") {
    // fs::copy fails on a file that exists, so the folder must not hold level files yet.
    fs::copy(ProjectFolder() / "map.csv", folder.path() / "map.csv");
    fs::copy(ProjectFolder() / "collision.csv", folder.path() / "collision.csv");
    return;
  }
  std::vector<std::string> rows;
  std::istringstream picture(
      ReadFile(fs::path(TESSARUN_SOURCE_DIR) / "tests/replays/levels" / (level + ".level")));
  for (std::string row; std::getline(picture, row);) rows.push_back(row);
  // The digits go into a copy because CollisionCsv still needs the '#' cells.
  std::vector<std::string> tiles = rows;
  for (std::string& row : tiles)
    for (char& cell : row) cell = cell == '#' ? '1' : '0';
  folder.Write("map.csv", MapCsv(tiles));
  folder.Write("collision.csv", CollisionCsv(rows));
}
