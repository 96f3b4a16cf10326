// The messages family's Qt pieces: none of its own yet; the polls read the
// state that the windows' and views' hooks keep.
#include "messages.h"
