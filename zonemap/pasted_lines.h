#pragma once
// Lets the lines that Zonemap Editor writes compile where they are pasted, inside a function,
// exactly as they stand: each line is a ZonemapGadget_AddArea call without a semicolon, with
// six arguments (a box) or eight (a circle, or any type and radius). Gadget names and area IDs
// must then be names of integer values, declared before the lines.
//
// With this header included, a call of ZonemapGadget_AddArea is a statement of its own, ended
// here: one whose result is wanted is written (ZonemapGadget_AddArea)(...).

#include "zonemap/zonemap.h"

// Not expanded again inside its own replacement, so this calls the function and adds the ';'.
#define ZonemapGadget_AddArea(...) ZonemapGadget_AddArea(__VA_ARGS__);
