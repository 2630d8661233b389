#pragma once

// Which images a run of sketchloom-bench traces, and where their outputs go.

#include <filesystem>
#include <string>
#include <vector>

namespace sketchloom::bench {

struct InputImage {
  std::filesystem::path file;      // the image to decode
  std::filesystem::path relative;  // its path below the folder given, or its file name
};

struct InputList {
  std::vector<InputImage> images;
  std::vector<std::string> problems;  // arguments that name nothing usable
};

// A file argument is taken as it is, whatever its extension; a folder gives
// its PNG files, subfolders included, hidden entries skipped, sorted by path.
// Relative paths are below the folder given; with several folders given they
// start with the folder's own name. No two images share a relative path.
InputList collectInputs(const std::vector<std::filesystem::path>& arguments);

// The folder a row is grouped under in the summary: the folder holding the
// image, below and including the folder given; empty for a file given alone.
std::string groupName(const InputImage& image);

}  // namespace sketchloom::bench
