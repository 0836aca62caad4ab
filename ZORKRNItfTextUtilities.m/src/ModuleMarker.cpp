// ModuleMarker.cpp - the undecorated marker by which loaders recognise the module.
#include "ZORKRNItfTextUtilities.h"

extern "C" int ORBENTIS_QUV2_INTERNAL_ZORKRNItfTextUtilities() { return 1; }
