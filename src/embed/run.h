// kestrin-embed's work on a crystal as read: the array and its zones, the
// fit, the check and every file, kept in memory, and the writing of the
// directory; program.cpp reads the structure and refuses its charges
// around it.
#pragma once

#include <string>
#include <vector>

#include "embed/codes.h"
#include "embed/load.h"
#include "embed/options.h"
#include "embed/report.h"

namespace kestrin::embed {

struct Embedding {
  std::vector<OutFile> files;         // the code's files, embedding.xyz, qm.xyz and report.txt
  std::vector<std::string> messages;  // report.txt's note: and warning: lines, for standard error
  // The same as figures, for a caller in process: the array as embedding.xyz
  // keeps it (read back), each centre's zone and cell ion, and the report.
  Array array;
  Zones zones;
  ReadBack written;
  Report report;
};

// Throws cli::Error for what stops the embedding (naming no file where the
// step does not know it); `name` is the structure's name for the report.
Embedding embed_crystal(const Loaded& in, const Options& o, const std::string& name);

// Writes the files into `dir` (made when missing): each beside its final
// name, then all renamed together, so that none appears unless every one was
// written, and a rename failing part-way leaves the directory as it was. A
// directory made here and left empty by a failure goes again. Throws
// cli::Error naming the directory or file.
void write_embedding(const std::string& dir, const std::vector<OutFile>& files);

}  // namespace kestrin::embed
