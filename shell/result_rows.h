// The result list's rows. Their texts are read from the engine's SDK on a
// thread of their own and set in the list when they arrive, so the list never
// waits on the engine while it paints. A query and every read of its results
// take turns, so no row is read from other results than the list shows.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/runtime/types.h"
#include "platform/runtime/window.h"

// A result's cells: 名称 (the name without its extension), 路径, 大小, 格式.
using ResultCells = std::array<rt::Text, 4>;
// Rows from one result on; a row the engine could not give is left empty.
using ResultRows = std::vector<std::optional<ResultCells>>;

// Rows read and set at once: more than the list shows.
inline constexpr std::uint32_t kResultRowsAtOnce = 64;

// The result's folder and name.
rt::Text GetResultFullPath(std::uint32_t index);
// `count` rows from result `first` on; in the engine's turn only.
ResultRows ReadResultRows(std::uint32_t first, std::uint32_t count);
// Sets the rows read from result `first` on in `list` (main thread).
void ShowResultRows(const rt::Unit& list, std::uint32_t first, const ResultRows& rows);

// Runs `work`, which reads or replaces the engine's results, in the engine's
// turn: no row is read meanwhile. Not on the main thread.
void InEngineTurn(const std::function<void()>& work);
// New results are on their way (main thread): rows asked for until now are
// neither read nor set any more.
void ForgetResultRows();
// The list shows result `index`'s empty row (main thread): the rows around it
// are read on the row thread and set in `list` when they arrive.
void AskResultRow(const rt::Unit& list, std::uint32_t index);
// The thread that reads the rows asked for; it runs until the program ends.
void ResultRowThread();
// A shown result's full path, read in the engine's turn while the windows
// keep answering (main thread); empty when other results came meanwhile.
rt::Text ShownResultFullPath(std::uint32_t index);
