// Where the program's own files lie: the user's files (set files, the legacy set file) and the
// files the program ships (documents, chime sound).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ports/files.h"

namespace tarvik {

struct ProgramLayout {
  // True for an installed program (its directory is not the user's to write).
  bool installed = false;
  // The set files and the legacy set file; ends in "/".
  std::string userFilesDir;
  // The directories searched for a shipped file, in this order; each ends in "/".
  std::vector<std::string> shippedFileDirs;
  // The user's own place for what cannot be kept where it belongs (a recovery file beside set
  // files that cannot be written there); ends in "/", empty when there is none.
  std::string userStateDir;
  // The program's own files that run as code (the KWin script): the shipped directory of an
  // installed program, the program's directory anywhere else; never a directory of the user's.
  // Ends in "/"; empty: the last of the shipped-file directories.
  std::string programFilesDir;
};

// The path of a file of the program's own that runs as code: in `programFilesDir` only, so that
// a file the user's directories hold (or another program put there) never runs in its place.
std::string ProgramCodePath(const ProgramLayout& layout, const std::string& name);

// A file found in one of the layout's directories, under its own name there.
struct FoundFile {
  std::string dir;
  std::string name;
  std::string Path() const { return dir + name; }
};

// The first of the layout's shipped-file directories that holds `name` (any letter case).
std::optional<FoundFile> FindShippedFile(Files& files, const ProgramLayout& layout, const std::string& name);

}  // namespace tarvik
