// Built only by the app_sees_only_zonemap_h test, with the editor's own settings: a file of
// app/ that includes a header of zonemap/internal/ must not compile.
#include "zonemap/internal/control.h"
