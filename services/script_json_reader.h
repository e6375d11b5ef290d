// Reads one value at a time out of a JSON text by a dotted member path
// (list.0.article), through a script engine that holds the function getJson.
#pragma once
#include <memory>

#include "platform/runtime/types.h"
#include "platform/script/script_control.h"

namespace services {

class ScriptJsonReader {
 public:
  // Creates the engine and loads the reader's script into it.
  ScriptJsonReader();
  // A copy shares the engine.
  ScriptJsonReader(const ScriptJsonReader&) = default;
  ScriptJsonReader& operator=(const ScriptJsonReader&) = default;

  // The string or number at `path`; empty for an object, an array, a missing
  // member or a JSON text that does not parse.
  rt::Text GetValue(const rt::Text& json, const rt::Text& path);
  // Parses `json` once and keeps it for the reads below, so that many fields
  // of one reply cost one parse; true when it parsed.
  bool Load(const rt::Text& json);
  // Drops the loaded value.
  void Unload();
  // As GetValue on the loaded text; empty when none is loaded.
  rt::Text GetLoadedValue(const rt::Text& path);
  // The number of elements of the loaded text's member `name` when it is an
  // array, else 0.
  int LoadedArrayLength(const rt::Text& name);
  // True when the engine's error state is empty afterwards.
  bool ExecuteStatement(const rt::Text& code);
  // Discards all loaded code, getJson with it.
  void Reset();
  std::shared_ptr<script::ScriptControl> GetEngine() const;
  // Calls a global function with always six text arguments.
  rt::Text Run(const rt::Text& procedure, const rt::Text& arg1 = {}, const rt::Text& arg2 = {},
               const rt::Text& arg3 = {}, const rt::Text& arg4 = {}, const rt::Text& arg5 = {},
               const rt::Text& arg6 = {});
  // A new engine without the script in place of the old reference.
  void CreateEngine();
  void ReleaseEngine();

 private:
  std::shared_ptr<script::ScriptControl> engine_;
};

}  // namespace services
