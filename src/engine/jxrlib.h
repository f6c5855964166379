// jxrlib's C headers, included the one way that works beside FreeImage's: FreeImage defines
// _WINDOWS_ on other systems, which would make jxrlib's GUID (how a pixel format is named) 24
// bytes long on a 64-bit machine, where the library has 16; and jxrlib defines min and max as
// macros, which are dropped. Only the JPEG XR writer and its tests include this.
#pragma once

#include <FreeImage.h>

#pragma push_macro("_WINDOWS_")
#undef _WINDOWS_
extern "C" {
#include <JXRGlue.h>
}
#pragma pop_macro("_WINDOWS_")
#undef min
#undef max

static_assert(sizeof(GUID) == 16, "jxrlib's GUID must have the library's layout");
