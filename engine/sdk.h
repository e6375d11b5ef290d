#pragma once
// The search engine's SDK, as the assistant calls it: set the query, run it,
// read the results. Strings are UTF-16 (char16_t); a returned string stays
// valid until the next query. All calls share one lock. A result's row is
// fetched from the engine at its first read; once a fetch has failed, the
// rows not fetched yet read as empty at once until the next query.
#include <cstdint>

extern "C" {

// Sort ids.
enum : uint32_t {
  EVERYTHING_SORT_NAME_ASCENDING = 1,
  EVERYTHING_SORT_NAME_DESCENDING = 2,
  EVERYTHING_SORT_PATH_ASCENDING = 3,
  EVERYTHING_SORT_PATH_DESCENDING = 4,
  EVERYTHING_SORT_SIZE_ASCENDING = 5,
  EVERYTHING_SORT_SIZE_DESCENDING = 6,
};

// Request flags.
enum : uint32_t {
  EVERYTHING_REQUEST_FILE_NAME = 0x1,
  EVERYTHING_REQUEST_PATH = 0x2,
  EVERYTHING_REQUEST_EXTENSION = 0x8,
  EVERYTHING_REQUEST_SIZE = 0x10,
  EVERYTHING_REQUEST_ATTRIBUTES = 0x100,
};

void Everything_SetSearchW(const char16_t* search);
void Everything_SetSort(uint32_t sort);
void Everything_SetMax(uint32_t max);
void Everything_SetRequestFlags(uint32_t flags);
// Runs the query; the results replace the last ones. Always waits.
int Everything_QueryW(int wait);
uint32_t Everything_GetNumResults(void);
// Copies the result's full path, cut to size - 1 characters and terminated;
// returns the characters copied (with a null buffer: the path's length).
uint32_t Everything_GetResultFullPathNameW(uint32_t index, char16_t* buffer, uint32_t size);
int Everything_GetResultSize(uint32_t index, int64_t* size);
const char16_t* Everything_GetResultPathW(uint32_t index);
const char16_t* Everything_GetResultExtensionW(uint32_t index);
int Everything_SaveDB(void);
int Everything_RebuildDB(void);
int Everything_Exit(void);
int Everything_IsDBLoaded(void);

}  // extern "C"
