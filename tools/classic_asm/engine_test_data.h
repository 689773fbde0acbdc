#pragma once
// Test data for the script engine's tests: a small classic data source with
// assembled scripts, written by the classic data builder into a fresh working
// folder. Header-only so that engine and tool tests can use it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tools/classic/classic_data_builder.h"
#include "tools/classic/classic_source.h"
#include "tools/classic/classic_test_data.h"
#include "tools/classic/source_files.h"
#include "tools/classic_asm/script_assembler.h"

namespace classic_asm {

// Two rooms on disk 1 and the tables the engine sizes from "maxs".
inline const char* ScriptTestSource() {
  return R"(maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20
maxs rooms=10 scripts=120 sounds=4 charsets=4 costumes=4 objects=100
room 1 name=first disk=1 width=320 height=144
room 2 name=second disk=1 width=640 height=144
charset 1 room=1 size=300
)";
}

// Builds data from a source and an assembly file; aborts loudly when either is
// refused. Files the source names are read from baseFolder.
inline classic_builder::ClassicData BuildScriptData(const std::string& scripts,
                                                    const std::string& sourceText = ScriptTestSource(),
                                                    const std::string& baseFolder = "") {
  classic_builder::ClassicSource source;
  classic_builder::ClassicData data;
  std::vector<AssembledUnit> units;
  std::string error;
  if (!classic_builder::ParseClassicSource(sourceText, baseFolder, &source, &error) || !AssembleUnits(scripts, &units, &error) ||
      !AddUnitsToSource(units, &source, &error) || !classic_builder::BuildClassicData(source, &data, &error)) {
    std::fprintf(stderr, "script test data refused: %s\n", error.c_str());
    std::abort();
  }
  return data;
}

// The same with global scripts given as raw bytes (for code the assembler refuses).
inline classic_builder::ClassicData BuildRawScriptData(const std::vector<std::pair<int, std::vector<uint8_t>>>& scripts) {
  classic_builder::ClassicSource source;
  classic_builder::ClassicData data;
  std::string error;
  if (!classic_builder::ParseClassicSource(ScriptTestSource(), "", &source, &error)) std::abort();
  for (const auto& script : scripts) {
    classic_builder::SourceResource resource;
    resource.type = 2;
    resource.number = script.first;
    resource.room = 1;
    resource.tag = qon::MakeTag('S', 'C', 'R', 'P');
    resource.contents = script.second;
    source.resources.push_back(resource);
  }
  if (!classic_builder::BuildClassicData(source, &data, &error)) {
    std::fprintf(stderr, "script test data refused: %s\n", error.c_str());
    std::abort();
  }
  return data;
}

// The demo game's data, built from demo.asm and demo.source in the demo
// folder (which also holds the files the source names); aborts loudly when
// either cannot be read.
inline classic_builder::ClassicData BuildDemoData(const std::string& demoFolder) {
  std::string scripts, sourceText;
  for (const auto& [name, text] : {std::pair{"demo.asm", &scripts}, std::pair{"demo.source", &sourceText}}) {
    if (!source_files::ReadWholeFile(demoFolder + "/" + name, text)) {
      std::fprintf(stderr, "cannot read %s/%s\n", demoFolder.c_str(), name);
      std::abort();
    }
  }
  return BuildScriptData(scripts, sourceText, demoFolder);
}

}  // namespace classic_asm
