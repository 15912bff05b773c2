// How a matrix is written down: each row as its usual handler and the exceptions.
#pragma once

#include <array>
#include <initializer_list>

#include "q931/call/common_handlers.h"
#include "q931/call/state_set.h"

namespace qvl {

// A row: a message up to STATUS ENQUIRY, or a request.
struct InMtrxEvnt {
  static constexpr U8 kNmbMessages = raw(Msg::StatusEnquiry) + 1;
  static constexpr U8 kCount = kNmbMessages + raw(Request::StatusEnquiry) + 1;

  constexpr InMtrxEvnt(Msg message) : row(raw(message)) {}
  constexpr InMtrxEvnt(Request request) : row(kNmbMessages + raw(request)) {}

  U8 row;
};

class Matrix {
 public:
  struct Exception {
    StateSet states;
    Handler* handler;
  };
  struct Row {
    InMtrxEvnt event;
    Handler* usual;
    std::initializer_list<Exception> exceptions;
  };

  constexpr Matrix(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
      for (U8 column = 0; column < kNmbCallStates; ++column) {
        cells_[row.event.row][column] = choose(row, CallState{column});
      }
    }
  }

  Handler& cell(InMtrxEvnt event, CallState state) const { return *cells_[event.row][raw(state)]; }

 private:
  static constexpr Handler* choose(const Row& row, CallState state) {
    for (const Exception& exception : row.exceptions) {
      if (exception.states.has(state)) return exception.handler;
    }
    return kLiveStates.has(state) ? row.usual : inUnusedStAlarm;
  }

  std::array<std::array<Handler*, kNmbCallStates>, InMtrxEvnt::kCount> cells_{};
};

extern const Matrix InNetMtrx;
extern const Matrix InUsrMtrx;

// The matrix of the link's side.
const Matrix& matrixOf(const InCb& link);

}  // namespace qvl
