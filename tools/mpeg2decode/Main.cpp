// mpeg2decode: decodes the first picture of an MPEG-2 video stream into a TGA
// file, for the preview and the TGA export.
//
//   mpeg2decode -b IN -f -r -o2 BASE     writes BASE.tga
//
// A stream that cannot be decoded leaves no BASE.tga and ends with status 1.
#include "common/DecoderMain.h"
#include "mpeg2decode/Mpeg2FirstPicture.h"

int main(int argc, char** argv) {
  return tools::DecoderMain(argc, argv, "mpeg2decode", "MPEG-2", tools::DecodeFirstPicture);
}
