// The records of a subroutine's opening commands that the call ops keep
// (engine/tier_calls.cpp) and the native calls read (engine/tier_native.cpp).
#pragma once

#include <vector>

#include "zub.h"

// A subroutine's opening commands: PUSHSYMLIST, CLEARREFS, NUMPARAM, then per
// parameter REQUIRE, MAKELOCAL and POPDBLSYM or POPSTRSYM, then REQUIRE of
// the marker and its POP.
struct TierParam {
  int kind;        // stNUMBER or stSTRING, as its REQUIRE wants
  Command *local;  // its MAKELOCAL
  Command *store;  // the pop into it
};

enum { MAX_FAST_PARAMS = 16 };

// The commands whose references a CLEARREFS removes: its chain is complete
// once the subroutine is compiled, so it is kept as an array. Calls, numparams,
// locals and labels keep no reference and are left out. A name(...) not yet
// run may turn out a call or an array element: it stays until it is known.
struct Named {
  mutable std::vector<Command *> cmds;
  mutable std::vector<Command *> pending;  // the name(...) of unknown kind among cmds
  void clear() const {
    if (!pending.empty()) settle();
    for (Command *c : cmds) c->ref = nullptr;
  }
  // drops the name(...) that have become calls from both lists
  [[gnu::noinline]] void settle() const {
    bool called = false;
    size_t k = 0;
    for (Command *c : pending) {
      if (c->type == CALL || c->type == QCALL) called = true;
      if (c->type == FUNCTION_OR_ARRAY || c->type == STRINGFUNCTION_OR_ARRAY) pending[k++] = c;
    }
    pending.resize(k);
    if (!called) return;
    k = 0;
    for (Command *c : cmds)
      if (c->type != CALL && c->type != QCALL) cmds[k++] = c;
    cmds.resize(k);
  }
};

struct TierEntry {
  Named named;
  Command *numparam;
  TierParam params[MAX_FAST_PARAMS];
  int n;
  // the symbols the frame starts with: numparams and the parameters
  SymKey *keys[MAX_FAST_PARAMS + 1];
  int types[MAX_FAST_PARAMS + 1];
  int ops;  // the ops the entry covers: itself and one plain op per command
  Command *last = nullptr;  // its last command (the POP of the marker)
  // its subroutine's native code (engine/tier_native.cpp), null until made;
  // it is tried when `calls` reaches `next_try`
  void *native = nullptr;
  int calls = 0, next_try = 8;
};

