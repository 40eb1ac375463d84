// A transition without pictures: it lets time pass with the transitions' timing (so a wait
// ends when a fade of the same length would) and then calls its owner back.
#pragma once

#include "scene/transition/CTransition.h"

class CTimeWait : public CTransition {
 public:
  CTimeWait();

  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, CGameTask* owner) {
    BeginStart(duration);
    return Launch<Completion>(owner);
  }

  void OnDraw();
};
