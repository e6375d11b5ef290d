#include "dll.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

#include "fatal.h"
#include "paths.h"

namespace rt {

void* BindDllFunction(const char* library, const char* symbol) {
  static std::mutex lock;
  static std::map<std::string, void*> libraries;
  void* handle = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = libraries.find(library);
    if (it != libraries.end()) {
      handle = it->second;
    } else {
      // A library next to the program wins over the system's.
      std::string local = ProgramDirUtf8() + "/" + library;
      handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
      if (handle) libraries[library] = handle;
    }
  }
  if (!handle) FatalError(std::string("无法载入动态链接库 ") + library);
  void* fn = dlsym(handle, symbol);
  if (!fn) FatalError(std::string("动态链接库 ") + library + " 中找不到命令 " + symbol);
  return fn;
}

}  // namespace rt
