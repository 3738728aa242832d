// kestrin-embed's work on a crystal as read: the array and its zones, the
// fit, the check and every file, kept in memory; program.cpp reads the file
// and writes the directory around it.
#pragma once

#include <string>
#include <vector>

#include "embed/codes.h"
#include "embed/load.h"
#include "embed/options.h"

namespace kestrin::embed {

struct Embedding {
  std::vector<OutFile> files;         // the code's files, embedding.xyz, qm.xyz and report.txt
  std::vector<std::string> messages;  // report.txt's note: and warning: lines, for standard error
};

// Throws cli::Error for what stops the embedding (naming no file where the
// step does not know it); `name` is the structure's name for the report.
Embedding embed_crystal(const Loaded& in, const Options& o, const std::string& name);

}  // namespace kestrin::embed
