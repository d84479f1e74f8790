/*
 * Defines dmMAIN, the global data module; it starts null, and CreateCommonQueries dereferences it.
 */
#include "DmMainU.h"

TdmMAIN *dmMAIN = nullptr;
