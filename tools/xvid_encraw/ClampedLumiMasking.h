#pragma once

#include <xvid.h>

namespace tools {

// xvid's luminance masking plugin, with the macroblock quantizer field it
// produces held within the quantizer range 1..31.
//
// The plugin raises the quantizer of dark and bright macroblocks up to 1.5
// times the frame quantizer and hands the field to the encoder as differences
// from one macroblock to the next. The encoder clamps the running quantizer at
// 31 but keeps adding the differences, so above a frame quantizer of about 20
// every clamp shifts the rest of the field down: a higher frame quantizer then
// gives a larger picture. Clamping the field itself before it becomes
// differences keeps every macroblock's quantizer rising with the frame's.
// Steps of at most 2 stay at most 2, as clamping never widens a step.
//
// Takes xvid_plugin_lumimasking_t as its parameter, like the plugin itself.
int ClampedLumiMasking(void* handle, int opt, void* param1, void* param2);

}  // namespace tools
