#pragma once
// Every header of zonemap/internal/ includes this one first. They are the control's own:
// only the zonemap library and the programs that link zonemap_internals (the control's tests,
// the editor's white-box tests and the benchmark) may see them; the editor uses zonemap.h.

#ifndef ZONEMAP_INTERNALS
#error "zonemap/internal/ is not part of the control's surface: include zonemap/zonemap.h"
#endif
