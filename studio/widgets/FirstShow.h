#pragma once
// A form's show handler runs at its first show only: a restore or a second show keeps what the
// form shows.
#include <utility>

#include "platform/Application.h"

class TFirstShow {
public:
  // Call from showEvent: runs FormShow, guarded, the first time only.
  template <class TFormShow>
  void operator()(TFormShow&& FormShow) {
    if (FShown) return;
    FShown = true;
    TApplication::Instance().Guard(std::forward<TFormShow>(FormShow));
  }
  bool Happened() const { return FShown; }

private:
  bool FShown = false;
};
