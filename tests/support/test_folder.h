// A throwaway game folder for a test: the project's own pictures and music, and level files
// of the test's choosing. The working directory moves into it and back out when it ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TestFolder {
 public:
  // A folder with img/ and sound/ copied from the project; no level files yet.
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // Writes a file of the folder, bytes exactly as given.
  void Write(const std::string& name, const std::string& bytes) const;
  void Remove(const std::string& name) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The project's folder, which holds the shipped level, img/ and sound/.
std::filesystem::path ProjectFolder();

// A whole file, bytes as they are; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Level files from pictures of the level: one string per row, one character per column.
// Rows and columns not given are left out of the file (their cells get no value).
//   CollisionCsv: '#' solid (1), '.' open (0).
//   MapCsv: a hexadecimal digit per cell, the tile number.
std::string CollisionCsv(const std::vector<std::string>& rows);
std::string MapCsv(const std::vector<std::string>& rows);

// A full level of 27 rows of 144 cells: open above groundRow, solid from it down.
std::vector<std::string> FlatLevel(int groundRow);

// Writes into `folder` the level a kept run of tests/runs/ (LEVEL-NAME.run) was recorded on:
// the shipped level's files for "shipped", else the picture tests/replays/levels/LEVEL.level
// (solid cells '#' both tile 1 and solid).
void WriteFixtureRunLevel(const TestFolder& folder, const std::string& runName);
