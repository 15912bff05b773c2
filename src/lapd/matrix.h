// The shape of the event-by-state matrices, and what a cell is given.
#pragma once

#include <array>
#include <initializer_list>
#include <utility>

#include "lapd/blocks.h"

namespace qvl::lapd {

// One event of a connection. A message that the cell does not take is freed after it.
struct Input {
  Message mBuf;  // the message of a data request, or the information of an I frame
  RxFrame rx;    // the header of a received frame
  BdFrmErr frmErr = BdFrmErr::None;
  U8 llmInp = 0;  // the row, for the report of an impossible event
};

using Cell = void (*)(BdDlcCb& dlc, Input& input);
using MatrixRow = std::array<Cell, kDlcStates>;

// A row, written as its usual cell and the states that have another.
constexpr MatrixRow row(Cell usual, std::initializer_list<std::pair<BdDlcState, Cell>> exceptions) {
  MatrixRow cells{};
  cells.fill(usual);
  for (const auto& [state, cell] : exceptions) cells[raw(state)] = cell;
  return cells;
}

}  // namespace qvl::lapd
